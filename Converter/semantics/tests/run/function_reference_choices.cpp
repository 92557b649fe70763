// A conditional of two functions (names, references to functions, a call
// that returns one) designates the chosen function: a reference to a
// function binds it, a function returns it, a parameter takes it. A
// reference to a const function pointer holds a function's address in a
// temporary.
extern "C" int printf(const char *, ...);
int twice(int x) { return 2 * x; }
int thrice(int x) { return 3 * x; }
typedef int (&Step)(int);
Step pick(bool second) { return second ? thrice : twice; }
int apply(Step f, int v) { return f(v); }
int viaPointer(int (*const &f)(int)) { return f(5); }
int main() {
  for (int i = 0; i < 2; ++i) {
    bool odd = i == 1;
    Step a = odd ? twice : thrice;
    int (&b)(int) = odd ? pick(odd) : a;
    int (*const &c)(int) = odd ? a : twice;
    printf("%d %d %d %d %d\n", a(1), b(2), pick(odd)(3), apply(odd ? a : b, 4), c(6));
    printf("%d %d\n", viaPointer(twice), viaPointer(odd ? thrice : b));
  }
  return 0;
}
