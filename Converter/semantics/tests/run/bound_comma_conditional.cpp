// A comma expression whose right operand is an lvalue, and a conditional
// of two lvalues of one type, designate that object: a reference bound to
// them, plain or to const, a reference parameter given them and a
// reference result made of them read and write the object itself. Each
// operand is evaluated once, in order.
extern "C" int printf(const char *, ...);

static int calls = 0;
static int tick() { return ++calls; }
static void bump(int &r) { r += 10; }
static int readBack(const int &r) { return r; }
static int cell = 1, other = 2;
static int &pick() { return (tick(), cell); }
static int &choose(int which) { return which ? cell : other; }
static int &chooseCounted(int which) { return (tick(), which ? (tick(), cell) : other); }

int main() {
  int a = 1, b = 2;
  int *p = &a;
  int &r = (++b, *p);
  r = 5;
  printf("a=%d b=%d r=%d\n", a, b, r);
  int &s = (tick(), a);
  s = 7;
  printf("a=%d calls=%d\n", a, calls);
  const int &k = (tick(), b);
  b = 30;
  printf("k=%d calls=%d\n", k, calls);
  int c = 0;
  int &t = (c ? a : b);
  t = 9;
  printf("a=%d b=%d\n", a, b);
  int &u = (tick(), c ? (tick(), a) : (a++, b));
  u += 1;
  printf("a=%d b=%d calls=%d\n", a, b, calls);
  int &w = (tick(), a = 40);
  w += 2;
  printf("a=%d calls=%d\n", a, calls);
  int cells[3] = {0, 0, 0};
  int *q = cells;
  int &x = (tick(), *q++);
  x = 6;
  printf("cells %d %d %d advanced %d\n", cells[0], cells[1], cells[2], q == cells + 1);
  bump((tick(), b));
  printf("b=%d calls=%d\n", b, calls);
  bump(c ? a : b);
  printf("a=%d b=%d\n", a, b);
  bump((tick(), *q++));
  printf("cells %d %d advanced %d calls=%d\n", cells[1], cells[2], q == cells + 2, calls);
  int got = readBack((tick(), a));
  printf("read %d calls=%d\n", got, calls);
  pick() = 4;
  printf("cell=%d calls=%d\n", cell, calls);
  choose(0) = 12;
  choose(1) += 3;
  printf("cell=%d other=%d\n", cell, other);
  chooseCounted(1) = 50;
  chooseCounted(0) = 60;
  printf("cell=%d other=%d calls=%d\n", cell, other, calls);
  return 0;
}
