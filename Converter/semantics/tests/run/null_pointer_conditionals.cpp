// A conditional of a null pointer constant and a string literal or a
// function's name has the pointer type the other decays to, on either
// side of the colon.
extern "C" int printf(const char *, ...);

static int one() { return 1; }
static int two() { return 2; }

static const char *label(int on) { return on ? "on" : 0; }
static const char *other(int on) { return on ? 0 : "off"; }
static int (*chosen(int on))() { return on ? one : 0; }

int main() {
  const char *s = label(1) ? label(1) : "none";
  const char *t = label(0) ? label(0) : "none";
  printf("%s %s\n", s, t);
  printf("%s %d\n", other(0), other(1) == 0);
  int (*f)() = chosen(1);
  int (*g)() = chosen(0);
  printf("%d %d\n", f ? f() : 0, g ? g() : two());
  return 0;
}
