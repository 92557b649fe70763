// A function or a pointer to one compares only with a pointer to its own
// function type or a null constant: another function type (309), a
// pointer to void and an object pointer (309) do not meet it. A member
// function named without `&` is no member pointer, in a brace list too
// (318).
int twice(int x) { return 2 * x; }
long thrice(long x) { return 3 * x; }
int (*q)(long);
int (*same)(int) = twice;
struct Link {
  void begin() {}
  void end() {}
};
typedef void (Link::*Act)();
Act table[] = { &Link::begin, Link::end };  // expect T318
struct Row { int key; Act act; };
Row rows[] = { { 1, Link::begin } };  // expect T318
int main() {
  void *v = 0;
  const void *cv = 0;
  int r = q == &twice;  // expect T309
  r += twice != thrice;  // expect T309
  r += v == same;  // expect T309
  r += &twice != v;  // expect T309
  r += cv == twice;  // expect T309
  r += (char *)0 == same;  // expect T309
  r += same == &twice;
  r += twice == same;
  r += same != 0;
  r += v == (void *)&r;
  return r;
}
