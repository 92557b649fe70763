// The class temporary of a call on the right of && (and of ||) is made and
// destroyed only when that operand runs: the operator becomes the
// conditional c ? (t = make(), r = (test(&t) != 0), ~T(&t), r) : 0.
struct T {
  int v;
  ~T() {}
};
T make();
int test(const T &t);
int both(int c) { return c && test(make()); }
int either(int c) { return c || test(make()); }
