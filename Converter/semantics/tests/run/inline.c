// Inline functions of every shape the expansion meets: several returns,
// loops, nested inline calls, void ones, recursion, a label and a local
// static (both stay calls), a caller's local named like a global the body
// uses, arguments named like the parameters, calls after && and in the
// branches of ?:. The output is the same whether or not they expand.
// expect exit 9
extern "C" int printf(const char *, ...);

int level = 1;
inline int square(int x) { return x * x; }
inline int larger(int a, int b) {
  if (a > b) return a;
  return b;
}
inline int sumTo(int n) {
  int total = 0;
  for (int i = 1; i <= n; i++) {
    if (i == 3) continue;
    total += i;
  }
  return total;
}
inline int clamp(int v, int low = 0, int high = 100) { return larger(low, v < high ? v : high); }
inline void report(const char *what, int value) { printf("%s %d\n", what, value); }
inline void reportTwice(int value) {
  report("first", value);
  return report("second", value + 1);
}
inline int factorial(int n) { return n <= 1 ? 1 : n * factorial(n - 1); }
inline int scaled(int v) { return v * level; }
inline int countdown(int n) {
again:
  if (n > 0) {
    n--;
    goto again;
  }
  return n;
}
inline int serial() {
  static int next = 10;
  return next++;
}
int touched = 0;
inline int touch() { return ++touched; }
inline int pick(int which) {
  switch (which) {
    case 0: return 5;
    case 1: return 7;
    default: break;
  }
  return -1;
}

int main() {
  int x = 4;
  report("square", square(x + 1));
  report("larger", larger(square(2), 3));
  report("sum", sumTo(5) + sumTo(sumTo(2)));
  report("clamp", clamp(150) + clamp(-5) + clamp(42, 50));
  reportTwice(square(3));
  report("factorial", factorial(6));
  {
    int level = 7;  // hides the global the body of scaled reads
    report("scaled", scaled(level));
  }
  report("countdown", countdown(3) + countdown(0));
  int first = serial();
  int second = serial();
  report("serial", second - first);
  if (x > 10 && touch()) report("never", 0);
  report("touched", touched);
  int n = x > 2 ? square(2) : square(3);
  report("conditional", n + (x < 2 ? touch() : pick(1)));
  for (int i = 0; i < 3; i++) report("pick", pick(i));
  int a = 2, b = 5;
  report("names", larger(b, a));
  return square(3);
}
