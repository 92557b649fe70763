// Of two pointers that differ only in their pointees' qualifiers the less
// qualified is chosen, at any level and after a base or void conversion:
// a const char * goes to put(const char *) before put(const volatile
// char *), a Derived * to show(Base *) before show(const Base *).
extern "C" int printf(const char *, ...);

struct Base { int b; };
struct Derived : Base { };

static int put(const char *) { return 1; }
static int put(const volatile char *) { return 2; }
static int show(Base *) { return 3; }
static int show(const Base *) { return 4; }
static int raw(void *) { return 5; }
static int raw(const void *) { return 6; }
static int rows(const int *const *) { return 7; }
static int rows(int *const *) { return 8; }

int main() {
  const char *text = "x";
  Derived d;
  int v = 1;
  int *cell = &v;
  int **grid = &cell;
  printf("%d %d %d %d\n", put(text), show(&d), raw(&v), rows(grid));
  return 0;
}
