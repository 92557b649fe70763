// A new-expression of a const or volatile type gives a pointer to that
// type, which goes into no pointer to the plain type; without parentheses
// the object has a value only by a constructor of the user's.
struct P {
  int v;
  P(int x) : v(x) {}
  int get() const { return v; }
};
struct Q { int v; };
struct R { int v; R() : v(2) {} };
typedef const int Fixed;
int use() {
  const int *kept = new const int(11);
  const P *p = new const P(3);
  volatile int *vol = new volatile int(1);
  int *fixed = new const int(11);  // expect T300
  P *q = new const P(3);  // expect T300
  int *plain = new volatile int(2);  // expect T300
  const int *zeros = new const int[3]();
  const Q *q0 = new const Q();
  const R *r = new const R;
  const R *rs = new const R[2];
  const int *bare = new const int;  // expect T246
  const int *row = new const int[3];  // expect T246
  const int *named = new Fixed[2];  // expect T246
  const Q *plainQ = new const Q;  // expect T246
  const Q *rowQ = new const Q[2];  // expect T246
  return p->get() + *kept + *vol + *zeros + q0->v + r->v + rs[1].v;
}
