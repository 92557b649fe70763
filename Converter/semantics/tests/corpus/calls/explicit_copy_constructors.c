// A class with an explicit copy constructor is copied only directly: a
// copy-initialisation from an object of the class or of a derived class
// (a declaration with "=", a by-value argument or return) is refused with
// 404; a value that a converting constructor makes initialises the
// parameter directly, and a reference takes the object as it is.
struct P { P() {} P(int) {} explicit P(const P &o) {} };
struct D : P { D() {} };
int take(P p) { return 1; }
int look(const P &p) { return 2; }
P give(P &a) { return a; }                        // expect T404
struct Holder { int value; Holder() : value(take(P())) {} };  // expect T404
int main() {
  P a;
  D d;
  P b(a);
  P c = a;                                        // expect T404
  int r = take(a);                                // expect T404
  r += take(d);                                   // expect T404
  r += take(5);
  r += look(a) + look(d) + look(P());
  return r;
}
