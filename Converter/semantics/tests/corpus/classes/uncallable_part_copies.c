// A part whose copy constructor or assignment the class may not call (a
// private one, a protected one of a member) leaves the class without that
// generated member: a copy is refused where it is written. A protected one
// of the base, and a private one that names the class as a friend, serve.
// The message names the copy constructor the class could not be given.
// Passing such a class by value copies it into the parameter.
class Lock { public: Lock(); private: Lock(const Lock &); Lock &operator=(const Lock &); };
class Device { Lock lock; public: Device(); };
class Base { public: Base(); protected: Base(const Base &); Base &operator=(const Base &); };
class Derived : public Base { public: Derived(); };
class Holder { Base base; public: Holder(); };
class Key { friend class Ring; Key(const Key &); Key &operator=(const Key &); public: Key(); };
class Ring { Key key; public: Ring(); };
void uncopied(Device &d) { Device *p = &d; }
void copies(Device &d, Derived &e, Holder &h, Ring &r) {
  Device c(d);   // expect T290
  c = d;   // expect T349
  Derived f(e);
  f = e;
  Holder g(h);   // expect T290
  g = h;   // expect T349
  Ring s(r);
  s = r;
  Device e = d;   // expect T290
}
void keep(Device);
void give(Derived, Ring);
struct Station { void keep(int, Device); };
void passes(Device &d, Derived &e, Station &s, void (*f)(Holder), Holder &h) {
  keep(d);   // expect T290
  s.keep(1, d);   // expect T290
  f(h);   // expect T290
  give(e, Ring());
}
