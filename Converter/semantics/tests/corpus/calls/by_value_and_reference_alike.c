// A by-value parameter and a reference to the same class or type both take
// an lvalue (or a temporary, for a const reference) without a conversion:
// neither candidate is better, beside further arguments too. Two references
// are still told apart by their qualifiers.
struct Fix {
  int v;
  Fix(int x) : v(x) {}
};
int f(const Fix& a, int n) { return a.v + n; }
int f(Fix a, int n) { return a.v - n; }
int g(const Fix& a) { return a.v; }
int g(Fix a) { return a.v; }
int h(Fix& a) { return a.v; }
int h(Fix a) { return a.v; }
int k(const Fix& a) { return a.v; }
int k(Fix& a) { return a.v; }
int m(const int& a) { return a; }
int m(int a) { return a; }
int use(Fix b, const Fix c, int i) {
  int r = f(b, 1);  // expect T208
  r += f(b, i);     // expect T208
  r += g(b);        // expect T208
  r += g(c);        // expect T208
  r += g(Fix(3));   // expect T208
  r += h(b);        // expect T208
  r += m(i);        // expect T208
  r += k(b) + k(c);
  return r;
}
