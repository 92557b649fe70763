// Class temporaries as operands of the comma operator: as a statement of
// their own (`F(7), F(8);`), discarded on the left of a value, as the
// object of a member call, bound to a reference parameter, in a for
// increment. Each is made and ended as under C++, in reverse order of
// making at the end of the full expression; the C reads no value for
// nothing.
// sdcc cannot build: a construction returns its class object by value ("Function
// cannot return aggregate")
extern "C" int printf(const char *, ...);

struct F {
  int n;
  F(int k) : n(k) { printf("F(%d)\n", n); }
  F(const F &o) : n(o.n) { printf("F copy(%d)\n", n); }
  ~F() { printf("~F(%d)\n", n); }
  int get() const { return n; }
};

static int effects = 0;
static int effect() { return ++effects; }
static int show(const F &f) { return f.get(); }

int main() {
  F(7), F(8);
  F(1), F(2), F(3);
  effect(), F(4);
  F(5), effect();
  printf("effects=%d\n", effects);
  int x = (F(1), 5);
  printf("x=%d\n", x);
  x = (F(2), F(3)).get();
  printf("x=%d\n", x);
  x = (effect(), F(3)).get();
  printf("x=%d effects=%d\n", x, effects);
  x = show((F(6), F(7)));
  printf("x=%d\n", x);
  x = show((effect(), (F(8), F(9))));
  printf("x=%d effects=%d\n", x, effects);
  for (int i = 0; i < 2; F(i), ++i) printf("i=%d\n", i);
  return 0;
}
