// Copy initialisation (T t = v) takes only converting constructors: an
// explicit constructor that would match better is passed over for the
// converting one; direct initialisation still chooses the explicit one.
// (The class has no copy constructor of its own: g++ copies a temporary
// into the object, the translator constructs the object in place.)
extern "C" int printf(const char *, ...);

struct E {
  int v;
  explicit E(int x) : v(x) { printf("E(int) %d\n", v); }
  E(long x) : v((int)x + 100) { printf("E(long) %d\n", v); }
};

struct Pair {
  int a, b;
  explicit Pair(int x, int y = 1) : a(x), b(y) { printf("Pair(int, int)\n"); }
  Pair(char x) : a(x), b(2) { printf("Pair(char)\n"); }
};

int main() {
  E a = 1;
  printf("a %d\n", a.v);
  E b(1);
  printf("b %d\n", b.v);
  E c = 'x';
  printf("c %d\n", c.v);
  {
    static E kept = 3;
    printf("kept %d\n", kept.v);
  }
  Pair p = 'a';
  printf("p %d %d\n", p.a, p.b);
  Pair q(5);
  printf("q %d %d\n", q.a, q.b);
  return 0;
}
