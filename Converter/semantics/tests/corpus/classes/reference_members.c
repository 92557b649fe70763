// A class with a reference member can be copied (the copy refers to the
// same object) but not assigned: it has no assignment, nor has a class
// that holds it or derives from it; a use of one is the error.
struct Ref { int &r; Ref(int &v) : r(v) { } };
struct Holder { Ref inner; int k; Holder(int &v) : inner(v), k(0) { } };
struct Derived : Ref { Derived(int &v) : Ref(v) { } };
struct Own { int &r; Own(int &v) : r(v) { } Own &operator=(const Own &o) { r = o.r; return *this; } };
struct Unbound { int &r; Unbound() { } };   // expect T352
struct Twice { int &r; int &s; Twice(int &v) : r(v) { } };   // expect T352

void use(int &a, int &b) {
  Ref x(a), y(b);
  Ref copy = x;
  Ref copied(y);
  x = y;   // expect T349
  Holder h(a), g(b);
  h = g;   // expect T349
  Derived d(a), e(b);
  d = e;   // expect T349
  Own o(a), p(b);
  o = p;
  x.r = copy.r;
  copied.r = 1;
}
