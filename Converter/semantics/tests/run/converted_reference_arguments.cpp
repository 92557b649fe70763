// A reference to const bound to a scalar of another type binds to a
// temporary holding the converted value, in a plain call and in the
// arguments of a constructor; a constructor given 0 for a pointer
// parameter gets a null pointer.
extern "C" int printf(const char *, ...);

int twice(const int &x) { return x * 2; }
long widened(const long &x) { return x + 1; }
double halved(const double &x) { return x / 2; }

struct Reading {
  int value;
  explicit Reading(const int &v) : value(v) {}
};

struct Pair {
  int sum;
  Pair(const int &a, const int &b) : sum(a * 10 + b) {}
};

struct Label {
  const char *text;
  Label(const char *t) : text(t) {}
  const char *show() const { return text ? text : "(none)"; }
};

static char next_char() { return 'A'; }

int main() {
  char c = 4;
  unsigned char u = 200;
  short s = -6;
  long l = 7;
  double d = 8.75;
  int i = 9;
  float f = 2.5f;
  printf("twice %d %d %d %d %d %d\n", twice(c), twice(u), twice(s), twice(l), twice(d), twice(next_char()));
  printf("widened %ld %ld\n", widened(i), widened(c));
  printf("halved %g %g\n", halved(i), halved(f));
  Reading r(c);
  Reading q(d);
  Pair p(c, s);
  printf("reading %d %d pair %d\n", r.value, q.value, p.sum);
  Label none(0);
  Label named("x");
  Label copied = 0;
  printf("labels %s %s %s\n", none.show(), named.show(), copied.show());
  return 0;
}
