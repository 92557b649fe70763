// A reference to a function binds a function of its type: its name (the
// overload of that type), `*p` or another such reference; a pointer's
// value, a function of another type, a constant and no initializer are
// refused, and the function it names is no object to assign or step.
int twice(int x);
long wide(long x);
int (*pointer)(int);

int (&named)(int) = twice;
int (&throughPointer)(int) = *pointer;
int (&again)(int) = named;
int (&wrongType)(int) = wide;  // expect T300
int (&fromPointer)(int) = pointer;  // expect T300
int (&fromZero)(int) = 0;  // expect T302

int take(int (&f)(int));
int use() {
  int (&unset)(int);  // expect T245
  int (&r)(int) = twice;
  r = twice;  // expect T310
  r++;  // expect T312
  double (&d)(int) = twice;  // expect T300
  take(pointer);  // expect T300
  return take(twice) + take(*pointer) + take(r);
}
