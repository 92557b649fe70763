// A pointer to a member and a plain pointer do not convert into each
// other: a data member's pointer to an object pointer or void *, a member
// function's to a function pointer, a static member's address or a
// function to a member function's pointer; in initialisations,
// assignments, returns, brace lists, arguments and explicit casts. A null
// constant, a member's own pointer and a base's member still convert.
struct M { static int s(int); int f(int); int x; };
struct B { int x; int h(int); };
struct D : B { int y; };
int plain(int);
int take(int *);
int (M::*fromStatic)(int) = &M::s;            // expect T300
int (*fromMethod)(int) = &M::f;               // expect T300
int *returned() { return &M::x; }             // expect T300
void f() {
  int M::*dp = &M::x;
  int *ip = dp;                               // expect T300
  ip = &M::x;                                 // expect T300
  void *vp = dp;                              // expect T300
  const void *cvp = &M::x;                    // expect T300
  int (M::*mp)(int) = 0;
  mp = plain;                                 // expect T300
  fromMethod = mp;                            // expect T300
  int *cast = (int *)dp;                      // expect T302
  int *list[2] = { 0, dp };                   // expect T300
  take(dp);                                   // expect T208
  int D::*fromBase = &B::x;
  int (D::*methodFromBase)(int) = &B::h;
  bool set = dp;
  mp = &M::f;
  dp = 0;
}
