// A reference member that nothing binds: a class without a constructor of
// its own is valid while no default construction makes it (a brace list
// binds the member, a copy shares it); the generated default constructor
// gives 352 where it makes a declared object, of the class or of a class
// holding it, an array, at new T and new T[n], and also at T() and new T(),
// since a reference has no value to be initialised with.
int x;
struct H { int &m; };
struct Outer { H h; int n; };
struct Unused { int &r; };
H fromList = { x };
Outer outer = { { x }, 2 };
H copy = fromList;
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
