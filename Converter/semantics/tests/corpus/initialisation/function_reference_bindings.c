// A reference to a function binds a function of its type: its name (the
// overload of that type), `*p`, another such reference or a conditional of
// them; a pointer's value (also as a branch), a function of another type,
// a constant and no initializer are refused, and the function it names is
// no object to assign or step. A function's address is no pointer object:
// a reference to a pointer that is not const takes none.
int twice(int x);
long wide(long x);
int (*pointer)(int);

int (&named)(int) = twice;
int (&throughPointer)(int) = *pointer;
int (&again)(int) = named;
int (&wrongType)(int) = wide;  // expect T300
int (&fromPointer)(int) = pointer;  // expect T300
int (&fromZero)(int) = 0;  // expect T302

int (*give())(int);
int take(int (&f)(int));
int takePointer(int (*&f)(int));
int use() {
  int (&unset)(int);  // expect T245
  int (&r)(int) = twice;
  r = twice;  // expect T310
  r++;  // expect T312
  double (&d)(int) = twice;  // expect T300
  take(pointer);  // expect T300
  bool b = r(1) > 0;
  int (&chosen)(int) = b ? twice : r;
  int (&fromBranch)(int) = b ? pointer : twice;  // expect T300
  int (&fromCall)(int) = b ? give() : twice;  // expect T300
  int (*&address)(int) = twice;  // expect T253
  int (*&addresses)(int) = b ? twice : r;  // expect T253
  takePointer(twice);  // expect T253
  takePointer(pointer);
  return take(twice) + take(*pointer) + take(r);
}
