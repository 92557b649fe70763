// A user operator function and a built-in operator compared operand by
// operand: one no worse at any operand and better at one is chosen; where
// each is better at one, the worse of the worst conversions loses (as g++
// has it), and two user conversions are ambiguous (241).
struct Fixed {
  int raw;
  Fixed(int r) : raw(r) {}
  Fixed(const Fixed &other) : raw(other < raw) {}   // expect T241
  operator int() const { return raw; }
  bool operator<(const Fixed &o) const { return raw < o.raw; }
};
struct Step {
  int n;
  Step(int v) : n(v) {}
  operator int() const { return n; }
  bool operator<(int v) const { return n < v; }
};
struct Ring {
  Ring &operator<<(unsigned char c) { return *this; }
  operator bool() const { return true; }
};
bool operator>(const Fixed &a, const Fixed &b);
int compare(const Fixed &c, Fixed f, Step s, int i, Ring &g) {
  int r = 0;
  r += f < i;                                       // expect T241
  r += f < 2.5;                                     // expect T241
  r += c > i;                                       // expect T241
  r += i < f;
  r += f < c;
  r += c > f;
  r += s < i;
  r += s < 'a';
  r += i < s;
  g << 'h' << i;
  return r;
}
