// A new-expression of a const or volatile type gives a pointer to that
// type, which goes into no pointer to the plain type.
struct P {
  int v;
  P(int x) : v(x) {}
  int get() const { return v; }
};
int use() {
  const int *kept = new const int(11);
  const P *p = new const P(3);
  volatile int *vol = new volatile int(1);
  int *fixed = new const int(11);  // expect T300
  P *q = new const P(3);  // expect T300
  int *plain = new volatile int(2);  // expect T300
  return p->get() + *kept + *vol;
}
