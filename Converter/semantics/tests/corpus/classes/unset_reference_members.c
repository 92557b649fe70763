// A reference member that nothing binds: a class without a constructor of
// its own is valid while no default construction makes it (a brace list
// binds the member, a copy shares it); the generated default constructor
// gives 352 where it makes a declared object, of the class or of a class
// holding it, an array, at new T and new T[n], and also at T() and new T(),
// since a reference has no value to be initialised with. A written
// constructor of a derived class that leaves such a base to its default
// construction is refused too, at any depth: that construction would be
// the generated one (g++ refuses it once it defines that constructor, as
// with -fno-elide-constructors; -fsyntax-only alone lets it pass).
int x;
struct H { int &m; };
struct Outer { H h; int n; };
struct Unused { int &r; };
H fromList = { x };
Outer outer = { { x }, 2 };
H copy = fromList;
struct Derived : H { int k; Derived() : k(1) {} };   // expect T352
struct Middle : H { };
struct Deeper : Middle { Deeper() {} };           // expect T352
struct Bound : H { Bound() : H(fromList) {} };
struct Written { int &r; Written() {} };          // expect T352
H plain;                                          // expect T352
void f() {
  H local;                                        // expect T352
  Outer holder;                                   // expect T352
  H row[2];                                       // expect T352
  H *made = new H;                                // expect T352
  H *many = new H[2];                             // expect T352
  H value = H();                                  // expect T352
  H *valued = new H();                            // expect T352
  H again(fromList);
  H *copied = new H(fromList);
}
