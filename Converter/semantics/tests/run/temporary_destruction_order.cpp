// Class temporaries of one full expression end in the reverse order of
// their making: a returned object, the result of an operator on it and of
// a further one on that, in a statement of their own, in an initializer,
// in a call's argument, in a loop's test and in a branch of a conditional
// (whose temporaries end before the statement goes on).
// sdcc cannot build: its functions return class objects by value
// ("Function cannot return aggregate")
extern "C" int printf(const char *, ...);

struct A {
  int v;
  A(int x) : v(x) { printf("A(%d)\n", x); }
  A(const A &o) : v(o.v) { printf("A copy %d\n", v); }
  ~A() { printf("~A %d\n", v); }
};

struct B {
  int v;
  B(int x) : v(x) { printf("B(%d)\n", x); }
  B(const B &o) : v(o.v) { printf("B copy %d\n", v); }
  ~B() { printf("~B %d\n", v); }
  B operator+(int k) const { return B(v + k); }
};

B operator+(const A &a, int k) { return B(a.v + k); }

static A f() { return A(1); }
static int twice(int x) { return 2 * x; }

int main() {
  printf("%d\n", (f() + 2).v);
  printf("--\n");
  printf("%d\n", ((f() + 2) + 3).v);
  printf("--\n");
  {
    int x = ((f() + 4) + 5).v;
    printf("x=%d\n", x);
  }
  printf("--\n");
  printf("%d\n", twice((f() + 6).v));
  printf("--\n");
  int n = 0;
  while ((f() + n).v < 3) ++n;
  printf("n=%d\n", n);
  printf("--\n");
  int c = 1;
  int y = c ? ((f() + 7) + 8).v : 0;
  printf("y=%d\n", y);
  return 0;
}
