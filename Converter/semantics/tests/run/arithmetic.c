// Integer and floating arithmetic; the result is in the output.
extern "C" int printf(const char *format, ...);

int square(int x) { return x * x; }
long widen(int a, int b) { return (long)a * b; }

int main() {
  int a = 7, b = 3;
  printf("%d %d %d %d\n", a + b, a - b, a / b, a % b);
  printf("%d %ld\n", square(12), widen(300, 300));
  double d = 1.5;
  printf("%.2f\n", d * 4);
  return 0;
}
