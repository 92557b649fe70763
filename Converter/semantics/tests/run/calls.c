// Calls of user functions: recursion, mutual recursion through a
// prototype, calls as arguments of calls, a void function that returns
// the call of another, and main's value as the exit status.
// expect exit 42
extern "C" int printf(const char *, ...);

int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
int gcd(int a, int b) { return b == 0 ? a : gcd(b, a % b); }
int isOdd(int n);
int isEven(int n) { return n == 0 ? 1 : isOdd(n - 1); }
int isOdd(int n) { return n == 0 ? 0 : isEven(n - 1); }
int add(int a, int b) { return a + b; }
int twice(int x) { return add(x, x); }
int total = 0;
void note(int v) { total += v; printf("note %d\n", v); }
void noteTwice(int v) { note(v); return note(v + 1); }
int power(int base, int exponent) {
  int result = 1;
  while (exponent-- > 0) result *= base;
  return result;
}

int main() {
  printf("fib %d %d %d\n", fib(0), fib(1), fib(15));
  printf("gcd %d %d\n", gcd(84, 36), gcd(17, 5));
  printf("parity %d %d %d\n", isEven(10), isOdd(7), isEven(3));
  printf("nested %d\n", add(twice(3), add(twice(add(1, 1)), power(2, 5))));
  noteTwice(5);
  noteTwice(total);
  printf("total %d\n", total);
  return add(40, 2);
}
