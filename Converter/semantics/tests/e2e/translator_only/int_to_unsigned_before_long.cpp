// An int, short or signed char goes to unsigned int by a promotion and to
// long by a conversion (the 16-bit int of the 8051: unsigned int holds the
// same bits), so twice(unsigned) is chosen before twice(long). g++ calls
// these calls ambiguous (both are conversions there), so the program runs
// through the translator only, against the lines below it.
extern "C" int printf(const char *format, ...);

static const char *twice(long v) { return "long"; }
static const char *twice(unsigned v) { return "unsigned"; }

int main() {
  int n = -3;
  short s = 4;
  signed char c = 5;
  printf("%s %s %s %s\n", twice(n), twice(s), twice(c), twice(7));
  // Written out, the conversion is taken.
  printf("%s %s\n", twice((long)n), twice((unsigned)n));
  return 0;
}
// expect: unsigned unsigned unsigned unsigned
// expect: long unsigned
