// A class that converts to int takes no built-in step or compound
// assignment: those change an object, and the converted value is none.
// Its value still takes the built-in arithmetic.
struct Number { int n; operator int() const { return n; } };
struct Counter { int n; Counter &operator+=(int k) { n += k; return *this; } operator int() const { return n; } };
void steps(Number k, Counter c) {
  ++k;   // expect T240
  k--;   // expect T240
  k += 1;   // expect T240
  k <<= 2;   // expect T240
  int m = k + 1;
  c += 1;
  int total = c * 2;
}
