// A parameter taken by value beside one taken by reference to the same type
// ranks alike for an argument of that type: the other positions decide
// (a reference to a less qualified type wins there).
extern "C" int printf(const char *format, ...);

int limit(unsigned char &a, const unsigned char b) { a = b; return 1; }
int limit(const unsigned char &a, const unsigned char &b) { return 2 + a + b; }

struct Fix { int raw; };
int scale(Fix &f, int k) { f.raw *= k; return 1; }
int scale(const Fix &f, const int &k) { return f.raw + k; }

int pick(const int &a, int &b) { return a + b + 100; }
int pick(int a, const int &b) { return a + b + 200; }

int main() {
  unsigned char x = 3, y = 4;
  int r = limit(x, y);
  printf("%d %d\n", r, x);
  const unsigned char cx = 5;
  printf("%d\n", limit(cx, y));
  Fix f = { 6 };
  int k = 2;
  printf("%d %d\n", scale(f, k), f.raw);
  const Fix g = { 7 };
  printf("%d\n", scale(g, k));
  int m = 1, n = 2;
  printf("%d\n", pick(m, n));
  printf("%d\n", pick(m, 5));
  return 0;
}
