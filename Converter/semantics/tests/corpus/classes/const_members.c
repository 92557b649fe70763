// A class with a const member, also an array of const elements or a const
// member of class type, held in a member or inherited through a base, and
// a union with a const member, has no assignment of its own: only a use
// of one is the error, at the use (the copies are const_member_copies.c).
// A const member itself, or a member reached through a const object, is
// not assigned either.
struct Pin { const int port; Pin(int p) : port(p) { } };
struct Level { int v; Level() : v(0) { } };
struct Steps { const Level steps[2]; int used; };
struct Table { const int limits[2]; };
struct Part { int v; Part(int x) : v(x) { } };
struct Fixed { const Part part; Fixed(int x) : part(x) { } };
struct Holder { Pin pin; int n; Holder(int p) : pin(p), n(0) { } };
struct Derived : Pin { Derived(int p) : Pin(p) { } };
union Word { const int c; char b; };
struct Constant { int k; Constant(int x) : k(x) { }
  void set() const { k = 1; } };   // expect T310

void uses(Pin &a, Steps &s, Table &t, Fixed &f, Holder &h, Derived &d, Word &w) {
  Pin copy(a), other(a);
  Pin row[2] = { a, Pin(3) };
  Steps s2(s);
  Table t2 = t;
  Fixed f2(f);
  Holder h2(h);
  Derived d2(d);
  Word w2(w);
  copy = a;   // expect T349
  row[0] = row[1];   // expect T349
  s2 = s;   // expect T349
  t2 = t;   // expect T349
  f2 = f;   // expect T349
  h2 = h;   // expect T349
  d2 = d;   // expect T349
  w2 = w;   // expect T349
  (other = a).port;   // expect T349
  other.port = 1;   // expect T310
}
