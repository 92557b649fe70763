// A conditional of class values (not both lvalues) is a value: it binds
// to a reference to const, not to a plain reference, whether or not its
// condition makes a class temporary.
struct F {
  int v;
  F(int x) : v(x) { }
  F(const F &o) : v(o.v) { }
  ~F() { }
  bool operator<(const F &o) const { return v < o.v; }
};
F make(int x);
void use(int c, F &lvalue) {
  const F &kept = c ? F(1) : F(2);
  F &plain = c ? F(1) : F(2);                  // expect T253
  F &mixed = c ? lvalue : make(3);             // expect T253
  F &tested = lvalue < F(4) ? F(5) : F(6);     // expect T253
  const F &testedKept = lvalue < F(4) ? F(5) : F(6);
  F &chosen = c ? lvalue : lvalue;
  F copy = lvalue < F(7) ? F(8) : make(9);
}
