// The text of 208 names the called member: a member function through an
// object and through a pointer, and a constructor by its class.
struct Pick {
  int k;
  Pick(int v) : k(v) {}
  Pick(long v) : k(1) {}
  void set(int v) { k = v; }
  void set(long v) { k = 2; }
};

void use(Pick *p) {
  Pick q(3);
  q.set(1u);            // expect T208
  p->set(2u);           // expect T208
  Pick r(4u);           // expect T208
}
