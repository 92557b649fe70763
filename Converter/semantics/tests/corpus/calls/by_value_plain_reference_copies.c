// A by-value class parameter whose copy constructor takes a reference that
// is not to const takes only an lvalue: a call's value, T(x), a converted
// value or an operator's argument is refused at the call; a member of such
// a class makes its generated copy take a plain reference too.
class Latch {
 public:
  int held;
  Latch(int v) : held(v) {}
  Latch(Latch &o) : held(o.held) {}
  int operator+(Latch o) { return held + o.held; }
};
class Holder { public: Latch l; Holder() : l(1) {} };
class Gate { public: Gate(Latch l) {} };
Latch opened() { Latch l(1); return l; }
Holder made() { Holder h; return h; }
int take(Latch l) { return l.held; }
int keep(Holder h) { return h.l.held; }
int main() {
  Latch a(2);
  Latch &r = a;
  int n = take(a) + take(r);
  n += take(opened());        // expect T253
  n += take(Latch(3));        // expect T253
  n += take(4);               // expect T253
  n += a + opened();          // expect T253
  n += keep(made());          // expect T253
  Gate g(opened());           // expect T253
  return n;
}
