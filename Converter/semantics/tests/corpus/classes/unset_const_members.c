// A const member that nothing initialises: a written constructor that
// leaves it out gives 352 there; the generated default constructor gives
// it where it makes a declared object (of the class, of a derived class,
// of a class holding one, an array) and at new T and new T[n]. A class
// that is never made so, one filled by a brace list or copied, T() and
// new T() are valid. A written constructor of a derived class that leaves
// such a base to its default construction gives 352 too.
class A { public: const int c; };
class K { public: const int c; K() {} };                  // expect T352
class L { public: const int c; L() : c(1) {} };
class N { public: const int row[2]; int n; N() : n(0) {} };     // expect T352
class R { public: const int c; R(); };
R::R() {}                                                 // expect T352
class B : public A { public: int d; };
class M { public: A a; };
class Unused { public: const int c; };
class Over : public A { public: int e; Over() : e(2) {} };  // expect T352
class Beyond : public B { public: Beyond(int) {} };       // expect T352
struct P { const int c; int d; };
P p = { 1, 2 };
int main() {
  A a;                                                    // expect T352
  B b;                                                    // expect T352
  M m;                                                    // expect T352
  A arr[2];                                               // expect T352
  L l;
  P q = p;
  A v = A();
  A *made = new A;                                        // expect T352
  B *row = new B[2];                                      // expect T352
  A *valued = new A();
  return l.c + q.d + v.c + (made == valued) + (row == 0);
}
