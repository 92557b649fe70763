// The result of an assignment is the object assigned to, an lvalue: it
// binds to a reference, is the object of a member access, and is an
// argument for a reference parameter; so is a chain of assignments. The
// built-in assignments of scalars are lvalues too.
struct Tally {
  int n;
  Tally(int v) : n(v) { }
};
struct Own {
  int n;
  Own(int v) : n(v) { }
  Own &operator=(const Own &o) { n = o.n; return *this; }
  Own operator+(int k) const { return Own(n + k); }
};
void take(Tally &t);
void takeOwn(Own &o);
void use(Tally &x, Tally &y, Tally &z, Own &a, Own &b) {
  Tally &t = (x = y);
  Tally &chain = (x = (y = z));
  int m = (x = y).n;
  take(x = y);
  Own &o = (a = b);
  takeOwn(a = b);
  int k = (a = b).n;
  Own &sum = (a + 1);                          // expect T253
  const Own &kept = (a + 1);
}
void takeInt(int &r);
void scalars(int i, int j, int *p) {
  int &r = (i = j);
  int &s = (i += 2);
  const int &c = (i = j);
  int &q = (*p++ = j);
  takeInt(i = j);
  takeInt(i <<= 1);
  int &sum = (i + j);                          // expect T253
}
// A prefix step is an lvalue as an assignment is: bound, assigned, stepped
// again, its address taken; a postfix step, a sum and a const object are
// not.
void steps(int i) {
  const int c = 2;
  int &r = ++i;
  takeInt(--i);
  ++i = 7;
  (i = 3) += 2;
  ++ ++i;
  int *p = &(i *= 2);
  int *q = &++i;
  int &post = i++;                             // expect T253
  ++c = 3;                                     // expect T310
  (i + 1) = 2;                                 // expect T310
  int *sum = &(i++);                           // expect T304
  (c += 1) = 4;                                // expect T311
}
