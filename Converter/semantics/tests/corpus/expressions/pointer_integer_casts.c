// ec++ only: g++ on a 64-bit host refuses a pointer cast to a narrower int.
// An explicit cast converts an object pointer to any integral type and
// back, as the 8051 compilers take it whatever the widths, and a function
// or a function pointer to one of 16 bits or more (a code address never
// fits a char, 302); without the cast they do not convert (302), nor does
// a pointer to a floating type or to an enumeration even with one.
int report(const char *, ...);
int level;
int twice(int k) { return 2 * k; }
int (*action)(int) = twice;

int main() {
  int a = (int)report;
  int b = (int)&level;
  char c = (char)&level;
  char narrow = (char)action;  // expect T302
  unsigned char low = (unsigned char)(report);  // expect T302
  long l = (long)action;
  bool set = bool(report);
  unsigned d = (unsigned)twice;
  int *p = (int *)b;
  int (*back)(int) = (int (*)(int))d;
  int e = report;              // expect T302
  int f = &level;              // expect T302
  int g = action;              // expect T302
  double x = (double)&level;   // expect T302
  enum Kind { one } k = (Kind)&level;  // expect T302
  return a + c + (p != 0) + (back != 0) + e + f + g;
}
