// Conversion functions declared in a base and called on objects of derived
// classes, one and two levels down: through objects, pointers and
// references, const and not, in arithmetic, conditions and arguments; a
// derived class with a conversion of its own uses its own.
// sdcc cannot build: a class object is returned by value ("Function
// cannot return aggregate")
extern "C" int printf(const char *, ...);

struct Meter {
  int reading;
  Meter(int r) : reading(r) {}
  operator int() { return reading; }
  operator bool() const { return reading != 0; }
};

struct Flow : Meter {
  int pad;
  Flow(int r) : Meter(r), pad(7) {}
};

struct Pressure : Flow {
  int extra;
  Pressure(int r) : Flow(r * 2), extra(3) {}
};

struct Scaled : Meter {
  int factor;
  Scaled(int r, int f) : Meter(r), factor(f) {}
  operator int() { return reading * factor; }
};

int twice(int v) { return v * 2; }

const char *state(const Flow &f) {
  if (f) return "on";
  return "off";
}

int main() {
  Flow f(5);
  Pressure p(4);
  Scaled s(3, 10);
  int a = f;
  int b = p;
  printf("values %d %d %d\n", a, b, (int)s);
  Flow *fp = &f;
  Pressure &pr = p;
  printf("through %d %d %d\n", *fp + 1, pr - 1, twice(p));
  printf("states %s %s\n", state(f), state(Flow(0)));
  const Pressure cp(0);
  if (!cp) printf("const zero\n");
  if (p) printf("pressure set\n");
  int sum = 0;
  Flow one(1), two(2), three(3);
  Flow *meters[3] = {&one, &two, &three};
  for (int i = 0; i < 3; i++) sum += *meters[i];
  printf("sum %d mixed %d\n", sum, f + p + s);
  return 0;
}
