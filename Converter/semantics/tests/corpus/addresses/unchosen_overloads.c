// The name of several functions is a value only where a pointer to one of
// their types (or a reference to one) chooses among them: compared,
// tested, cast to a number, to void or to void * it is refused (an error
// of our own); a single function's name, and the overloaded name given
// such a target, are taken.
int scale(int);
int scale(long);
int once(int);
typedef int (*IntScale)(int);
int main() {
  int r = scale == 0;             // expect error
  r += 0 != &scale;               // expect error
  r += !scale;                    // expect error
  r += scale && 1;                // expect error
  bool set = scale;               // expect error
  if (scale) r++;                 // expect error
  (void)scale;                    // expect error
  long address = (long)scale;     // expect error
  void *v = (void *)&scale;       // expect error
  IntScale chosen = scale;
  IntScale cast = (IntScale)scale;
  int (&bound)(long) = scale;
  r += once == 0;
  r += !once;
  bool onceSet = once;
  r += chosen == cast;
  return r + set + onceSet + (v != 0) + (int)address + bound(1);
}
