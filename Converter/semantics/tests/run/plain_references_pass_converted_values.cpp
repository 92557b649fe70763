// A reference that is not to const takes no value a conversion makes (an
// int made a Sample, a char an int, a class's int value, a derived class's
// pointer a base's): such an overload is passed over for the next one.
// sdcc cannot build: the Other made for the const reference is a class temporary returned by value
extern "C" int printf(const char *, ...);

struct Sample { Sample(int r) : v(r) {} int v; };
struct Other { Other(int r) : v(r + 100) {} int v; };
struct Level { operator int() const { return 7; } };
struct Base { int b; }; struct Derived : Base { };

static int scaled(Sample &s) { return s.v; }
static int scaled(const Other &o) { return o.v; }
static int widened(int &i) { return i; }
static int widened(long l) { return (int)l + 1000; }
static int read(int &i) { return i; }
static int read(double d) { return (int)d + 2000; }
static int held(Base *&p) { return 1; }
static int held(const void *p) { return 2; }

int main() {
  int n = 5;
  char c = 'a';
  Level level;
  Derived d;
  Derived *pd = &d;
  printf("%d %d %d %d %d\n", scaled(n), widened(c), widened(n), read(level), held(pd));
  return 0;
}
