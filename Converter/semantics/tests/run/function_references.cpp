// References to functions: declared in a block, at file scope, as a
// parameter, a member and a result, bound to the overload of their type,
// called, and compared as the function's address.
extern "C" int printf(const char *, ...);
int twice(int x) { return 2 * x; }
int twice(long x) { return 20 * (int)x; }
int thrice(int x) { return 3 * x; }
typedef int (&Step)(int);
int (&fileStep)(int) = thrice;
int apply(int (&f)(int), int v);
int again(Step g, int v) { return apply(g, v) + g(1); }
Step pick(bool second) { if (second) return thrice; return twice; }
struct Holder {
  int (&step)(int);
  Holder(int (&s)(int)) : step(s) {}
  int run(int v) const { return step(v); }
};
int main() {
  int (&local)(int) = twice;
  int (*p)(int) = local;
  static Step kept = *p;
  Holder h(thrice);
  printf("%d %d %d %d\n", local(1), fileStep(2), kept(3), apply(twice, 4));
  printf("%d %d %d\n", again(thrice, 5), h.run(6), pick(true)(7) + pick(false)(1));
  printf("%d %d %d\n", p == local, &fileStep == &thrice, *p == thrice);
  return 0;
}
int apply(int (&f)(int), int v) { return f(v); }
