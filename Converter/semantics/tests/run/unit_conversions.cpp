// Conversions in both directions between two value classes: Millivolts
// to Counts through a converting constructor, Counts to Millivolts through
// a conversion function, for arguments, results and assignments, with an
// explicit constructor that only direct initialisation uses.
// sdcc cannot build: class objects returned by value ("Function cannot
// return aggregate")
extern "C" int printf(const char *, ...);

class Millivolts;

class Counts {
 public:
  explicit Counts(int c) : raw(c) { printf("Counts(%d)\n", raw); }
  Counts(const Millivolts &mv);
  Counts(const Counts &o) : raw(o.raw) { printf("copy Counts %d\n", raw); }
  ~Counts() { printf("~Counts %d\n", raw); }
  operator Millivolts() const;
  int raw;
};

class Millivolts {
 public:
  Millivolts(int v) : mv(v) { printf("Millivolts(%d)\n", mv); }
  Millivolts(const Millivolts &o) : mv(o.mv) { printf("copy Millivolts %d\n", mv); }
  ~Millivolts() { printf("~Millivolts %d\n", mv); }
  Millivolts &operator=(const Millivolts &o) { mv = o.mv; printf("assign Millivolts %d\n", mv); return *this; }
  int mv;
};

Counts::Counts(const Millivolts &m) : raw(m.mv / 2) { printf("Counts(mv %d)\n", m.mv); }
Counts::operator Millivolts() const { printf("to Millivolts\n"); return Millivolts(raw * 2); }

static int countsOf(const Counts &c) { return c.raw; }
static int mvOf(const Millivolts &m) { return m.mv; }
static Millivolts half(const Millivolts &m) { return Millivolts(m.mv / 2); }

int main() {
  Millivolts m(400);
  Counts c(8);
  printf("a %d\n", countsOf(m));
  printf("b %d\n", mvOf(c));
  printf("c %d\n", countsOf(Counts(m)) + 1);
  printf("d %d\n", mvOf(half(c)));
  printf("e %d\n", countsOf(half(m)));
  m = c;
  printf("m %d\n", m.mv);
  Counts d(m);
  printf("d %d\n", d.raw);
  printf("f %d\n", countsOf(Counts(half(Counts(100)))));
  return 0;
}
