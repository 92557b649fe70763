// An object pointer converts implicitly only where a call's argument would:
// to a base class, to void *, with const added, from the null constant and
// from an array. Another pointee (also char to int), a base to its derived
// class, void * to a typed pointer and a pointer to an array of another
// bound are refused in initialisations, assignments, returns and brace
// lists; the explicit casts are taken.
class A { public: int a; };
class B { public: int b; };
class D : public A { public: int d; };
double dv;
char cv;
int iv[4];
int *fromDouble() { return &dv; }     // expect T300
A *toBase(D *d) { return d; }
int main() {
  int *ip = &dv;                      // expect T300
  A a;
  D d;
  B *bp = &a;                         // expect T300
  D *dp = &a;                         // expect T300
  void *vp = &d;
  int *iq = vp;                       // expect T300
  int *ic = &cv;                      // expect T300
  int (*rows)[2] = new int[3][5];     // expect T300
  ip = &dv;                           // expect T300
  dp = toBase(&d);                    // expect T300
  int *list[2] = { iv, &dv };         // expect T300
  A *ap = &d;
  const int *cp = iv;
  ip = 0;
  dp = (D *)ap;
  ip = (int *)vp;
  return ap == 0 && cp == 0 && ip == 0 && bp == 0 && dp == 0 && iq == 0 && ic == 0 && rows == 0 && list[0] == 0;
}
