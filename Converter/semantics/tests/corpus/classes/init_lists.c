// Constructor initializer lists: names of members and the base, reference
// members initialized there, one value for a scalar member.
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
