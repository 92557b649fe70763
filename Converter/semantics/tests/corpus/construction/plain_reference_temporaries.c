// ec++ only: g++ makes the parameter of take(M(2)) through M(int) from operator int, where a callee here copies its parameter through M(M &).
// A class temporary given by value to a class whose copy constructor takes
// a plain reference: the callee would copy it through that constructor,
// which takes no temporary (253), even where a conversion function and a
// converting constructor would make the parameter another way. An lvalue
// is taken.
struct M {
  int v;
  M(int x) : v(x) {}
  M(M &o) : v(o.v + 10) {}
  operator int() const { return v; }
};
int take(M m) { return m.v; }
int main() {
  M a(1);
  return take(a) + take(M(2));  // expect T253
}
