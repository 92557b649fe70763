// A class whose copy constructor takes a plain reference copies no
// temporary: C c = v from a value of another type makes a C and copies it
// (the copy may be left out, but must be possible), in a declaration, a
// return, a by-value argument and a brace list: 253. A copy of an lvalue
// and a direct initialisation are taken.
struct N {
  int v;
  N(int x) : v(x) {}
  N(N &o) : v(o.v) {}
};
struct M {
  int v;
  M(int x) : v(x) {}
  M(M &o) : v(o.v) {}
  operator int() const { return v; }
};
void take(N n);
N give() { return 5; }                 // expect T253
int main() {
  N a(1);
  N b = a;
  N c = 5;                             // expect T253
  N d(5);
  take(a);
  take(7);                             // expect T253
  N e[2] = { 1, 2 };                   // expect T253
  M m(2);
  M f = m + 1;                         // expect T253
  M g(m + 1);
  return b.v + d.v + g.v;
}
