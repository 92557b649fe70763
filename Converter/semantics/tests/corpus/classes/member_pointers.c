// Pointer-to-member expressions: an object of an unrelated class, a right
// operand that is no member pointer.
struct A {
  int a;
};
struct B {
  int b;
};

int unrelated(B b, int A::*pm) { return b.*pm; }  // expect T295
int notMember(A a, int n) { return a.*n; }  // expect T296
int throughPointer(A *p, int A::*pm) { return p->*pm; }
