// A built-in assignment designates the object it assigned: a reference
// bound to it, plain or to const, and a reference parameter given it read
// and write that object; its left operand is evaluated once.
extern "C" int printf(const char *, ...);

static void bump(int &r) { r += 10; }
static int readBack(const int &r) { return r; }

int main() {
  int a = 1, b = 2;
  int &r = (a = b);
  r = 5;
  printf("a=%d r=%d\n", a, r);
  int &s = (a += 3);
  s *= 2;
  printf("a=%d s=%d\n", a, s);
  const int &c = (a = 7);
  a = 8;
  printf("c=%d\n", c);
  int cells[3] = {0, 0, 0};
  int *p = cells;
  int &q = (*p++ = 4);
  q = 6;
  printf("cells %d %d %d advanced %d\n", cells[0], cells[1], cells[2], p == cells + 1);
  bump(a = b);
  printf("a=%d\n", a);
  bump(*p++ = 1);
  printf("cells %d %d advanced %d\n", cells[1], cells[2], p == cells + 2);
  int got = readBack(a = 3);
  printf("read %d a=%d\n", got, a);
  return 0;
}
