// A conditional whose condition is a class object tested through its
// conversion function: the result needs no temporary of its own, a class
// condition made for the test ends after it, and a reference may bind to
// a conditional of two lvalues chosen by such a condition.
// sdcc cannot build: class objects passed and returned by value ("SDCC cannot
// pass structure", "Function cannot return aggregate")
extern "C" int printf(const char *, ...);

struct Flag {
  int on;
  Flag(int k) : on(k) { printf("Flag(%d)\n", on); }
  Flag(const Flag &o) : on(o.on) { printf("Flag copy(%d)\n", on); }
  ~Flag() { printf("~Flag(%d)\n", on); }
  operator int() const { return on; }
};

static const char *onOff(const Flag &f) { return f ? "on" : "off"; }
static const char *onOffByValue(Flag f) { return f ? "on" : "off"; }
static const char *onOffMade(int k) { return Flag(k) ? "on" : "off"; }
static int pick(const Flag &f, int a, int b) { return f ? a : b; }

int main() {
  Flag yes(1), no(0);
  printf("%s %s\n", onOff(yes), onOff(no));
  const char *copied = onOffByValue(no);
  printf("%s\n", copied);
  printf("%s\n", onOffMade(3));
  printf("%d %d\n", pick(yes, 4, 5), pick(no, 4, 5));
  int a = 1, b = 2;
  int &r = yes ? a : b;
  r = 10;
  int &s = no ? a : b;
  s = 20;
  printf("a=%d b=%d\n", a, b);
  return 0;
}
