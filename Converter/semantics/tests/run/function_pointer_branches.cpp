// Functions returning pointers to functions from several return statements
// and through a conditional with a null pointer.
// The C declares the returns' value variables by a typedef in front of
// the function and writes the null pointer beside the function as
// ((void *)0), forms that sdcc reads (it loses a function pointer declared
// with its parameter list in a block behind an if whose block declares one
// too, and takes no plain 0 beside a function in a conditional).
extern "C" int printf(const char *, ...);
int addOne(int x) { return x + 1; }
int twice(int x) { return 2 * x; }
int sum(int x, int y) { return x + y; }
int (*pick(int k))(int) {
  if (k == 0) return addOne;
  if (k == 1) return &twice;
  return 0;
}
int (*pair(int k))(int, int) { return k ? sum : 0; }
int main() {
  printf("pick %d %d %d\n", pick(0)(5), pick(1)(5), pick(2) == 0);
  printf("pair %d %d\n", pair(1)(2, 3), pair(0) == 0);
  return 0;
}
