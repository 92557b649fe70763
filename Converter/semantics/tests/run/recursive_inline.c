// Recursive inline functions: a call from outside may expand, the calls of
// a function to itself stay calls.
extern "C" int printf(const char *, ...);

inline int fact(int n) { return n > 1 ? n * fact(n - 1) : 1; }

inline int fib(int n) {
  if (n < 2) return n;
  return fib(n - 1) + fib(n - 2);
}

inline int twice(int n) { return fact(n) + fact(n); }

int main() {
  int i;
  for (i = 0; i < 8; ++i) printf("fact(%d) = %d, fib(%d) = %d\n", i, fact(i), i, fib(i));
  printf("twice(4) = %d\n", twice(4));
  return fact(3);
}
