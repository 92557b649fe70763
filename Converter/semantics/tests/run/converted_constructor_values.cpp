// A declared object constructed from a value that a call or an expression
// makes, where the constructor's reference parameter needs it converted:
// the value is made first, then converted, then the constructor runs.
extern "C" int printf(const char *, ...);

struct Wide {
  long v;
  Wide(const long &x) : v(x + 1) {}
};

struct Level {
  double v;
  explicit Level(const double &x) : v(x * 2) {}
};

static int calls = 0;
static int seven() {
  ++calls;
  return 7;
}

int main() {
  Wide a(seven());
  Wide b(seven() + 1);
  Wide c = seven();
  Level d(seven());
  printf("%ld %ld %ld %g calls %d\n", a.v, b.v, c.v, d.v, calls);
  return 0;
}
