// A constructor body: the base first, the members in declaration order,
// the table pointer, then the user's code; the destructor stores the
// pointer too.
class Base { int b; public: Base(); virtual int f(); };
class Derived : public Base {
  int m;
  int n;
public:
  Derived() : n(2), m(1) { n = 3; }
  ~Derived() { m = 0; }
  int f();
};
