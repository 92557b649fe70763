// Function pointers: a table of them, a callback parameter, a pointer
// bound to one of several overloads by its type, a pointer returned by a
// function, calls through (*p)(...) and p(...).
extern "C" int printf(const char *, ...);

int addOne(int x) { return x + 1; }
int doubleIt(int x) { return 2 * x; }
int negate(int x) { return -x; }
int scale(int x) { return x * 10; }
int scale(int x, int factor) { return x * factor; }
char scale(char c) { return c + 1; }

int apply(int (*f)(int), int value) { return f(value); }
int applyTwice(int (*f)(int), int value) { return (*f)((*f)(value)); }
int fold(int (*f)(int, int), int start, int count) {
  int acc = start;
  for (int i = 1; i <= count; i++) acc = f(acc, i);
  return acc;
}

typedef int (*Unary)(int);

Unary pick(int which) {
  if (which == 0) return addOne;
  if (which == 1) return &doubleIt;
  return negate;
}

int main() {
  int (*table[3])(int);
  table[0] = addOne;
  table[1] = doubleIt;
  table[2] = &negate;
  for (int i = 0; i < 3; i++) printf("table %d %d\n", i, table[i](7));
  printf("apply %d %d\n", apply(doubleIt, 21), applyTwice(addOne, 5));
  int (*one)(int) = scale;           // the int version
  int (*two)(int, int) = &scale;     // the two-argument version
  char (*three)(char) = scale;       // the char version
  printf("overloads %d %d %c\n", one(4), two(4, 3), three('a'));
  printf("argument %d %d\n", apply(scale, 5), fold(scale, 1, 4));
  printf("returned %d %d %d\n", pick(0)(10), pick(1)(10), (*pick(2))(10));
  int (*chosen)(int) = 0;
  if (!chosen) chosen = negate;
  chosen = chosen == negate ? addOne : negate;
  printf("assigned %d\n", chosen(1));
  return 0;
}
