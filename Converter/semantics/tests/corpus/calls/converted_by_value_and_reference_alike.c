// An argument converted on the way takes a by-value parameter and a
// reference to const of the same type alike: the reference binds the
// converted value as it is, so neither candidate is better (a literal, a
// user conversion to the class, a conversion function, an arithmetic
// conversion, a const object). A better conversion to one of them still
// decides.
struct Fix {
  int v;
  Fix(int x) : v(x) {}
};
struct Reading {
  operator int() const { return 7; }
};
int g(const Fix& a) { return a.v; }
int g(Fix a) { return a.v; }
int m(const int& a) { return a; }
int m(int a) { return a; }
int f(const long& a) { return 1; }
int f(long a) { return 2; }
int k(const int& a) { return a; }
int k(long a) { return 2; }
int use(int i, const int ci, Reading r, char c) {
  int n = g(3);   // expect T208
  n += m(4);      // expect T208
  n += m(ci);     // expect T208
  n += m(r);      // expect T208
  n += m(c);      // expect T208
  n += f(i);      // expect T208
  n += g(c);      // expect T208
  n += k(i) + k(4) + k(ci);
  return n;
}
