// Constructor initializer lists: names of members and the base, reference
// members initialized there, one value for a scalar member, arguments a
// member's constructor takes.
class Base { int b; public: Base(); };
class NoDefault { int n; public: NoDefault(int v); };
class Derived : public Base {
  int limit;
  int &ref;
  int count;
public:
  Derived(int v, int &r) : limit(v), ref(r), count(0) { }
  Derived(int v, int w, int &r) : limit(w), ref(r), missing(1) { }   // expect T386
  Derived(int v, int w, int x, int &r) : limit(w), ref(r), count(v, w) { }   // expect T387
};
class FromNoDefault : public NoDefault {
  int m;
public:
  FromNoDefault() { }   // expect T350
};
class RefHolder {
  int &ref;
  int count;
public:
  RefHolder(int &r) : ref(r), count(0) { }
  RefHolder(int v) : count(v) { }   // expect T352
};
// A member of class type whose constructor takes no such arguments: the
// call's own message, then 388 for the member.
class HoldsNoDefault {
  NoDefault part;
  int k;
public:
  HoldsNoDefault() : part(1, 2), k(0) { }   // expect T290 T388
  HoldsNoDefault(int v) : part(v), k(v) { }
};
