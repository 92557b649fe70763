// Overloads inherited from a base and called through a derived class,
// whose object conversion is alike for every candidate: still ambiguous
// where one candidate is better at one argument and worse at another, or
// where both convert the argument equally well; taken where one is no
// worse at any argument.
class Top {
 public:
  int cross(int a, char b) const { return 1; }
  int cross(char a, int b) const { return 2; }
  int wide(long v) const { return 1; }
  int wide(double v) const { return 2; }
};
class L1 : public Top { };
class L2 : public L1 { };

int main() {
  L2 d;
  const L1 *p = &d;
  int n = 3;
  char c = 'a';
  int r = d.cross(c, c);          // expect T208
  r += p->cross(c, c);            // expect T208
  r += d.wide(n);                 // expect T208
  r += p->wide(n);                // expect T208
  r += d.cross(n, c) + p->cross(c, n);
  r += d.wide((long)n) + p->wide(2.5);
  return r;
}
