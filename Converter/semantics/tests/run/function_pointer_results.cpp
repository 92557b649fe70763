// Functions whose results are pointers to functions or to arrays, written
// without a typedef: declared first and defined later, defined at once,
// static, with the parameter the body reads, and called at once on their
// result. Each returns once (function_pointer_branches.cpp returns from
// several statements and a conditional with a null pointer).
extern "C" int printf(const char *, ...);
int addOne(int x) { return x + 1; }
int twice(int x) { return 2 * x; }
int sum(int x, int y) { return x + y; }
int product(int x, int y) { return x * y; }
int grid[2][3] = { { 1, 2, 3 }, { 4, 5, 6 } };
int (*pick(int k))(int);
static int (*pair(int k))(int, int) { return k > 0 ? sum : product; }
int (*row(int k))[3] { return &grid[k]; }
int (*pick(int k))(int) {
  int (*chosen)(int) = twice;
  if (k == 0) chosen = addOne;
  return chosen;
}
int (*const chosen(int k))(int) { return pick(k); }
int main() {
  int (*f)(int) = pick(1);
  int (*cells)[3] = row(1);
  printf("pick %d %d %d\n", pick(0)(5), f(5), (*pick(1))(6));
  printf("pair %d %d\n", pair(1)(2, 3), pair(0)(2, 3));
  printf("row %d %d\n", (*cells)[2], (*row(0))[1]);
  printf("chosen %d\n", chosen(0)(7));
  return 0;
}
