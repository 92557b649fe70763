// A conditional whose branches are class values, in each place a value
// goes: a statement of its own, an argument by value and by reference to
// const, a return value, the object of a member call, bound to a reference
// to const; with and without a condition that makes a class temporary.
// Every object made is ended once.
// sdcc cannot build: class objects passed and returned by value ("SDCC
// cannot pass structure ... as function argument", "Function cannot return
// aggregate")
extern "C" int printf(const char *, ...);

int made = 0, ended = 0;

struct F {
  int v;
  F(int x) : v(x) {
    ++made;
    printf("make %d\n", v);
  }
  F(const F &o) : v(o.v) {
    ++made;
    printf("copy %d\n", v);
  }
  ~F() {
    ++ended;
    printf("end %d\n", v);
  }
  int get() const;
};

// Out of line: the call stays a call with inline functions expanded.
int F::get() const { return v; }

int probes = 0;

struct Probe {
  int v;
  Probe(int x) : v(x) { ++probes; }
  Probe(const Probe &o) : v(o.v) { ++probes; }
  ~Probe() { --probes; }
};

static bool operator<(const F &f, const Probe &p) { return f.v < p.v; }

static int byValue(F f) { return f.v + 1; }
static int byReference(const F &f) { return f.v + 2; }

static F chosen(int c) { return c ? F(1) : F(2); }
static F chosenAfterTest(const F &limit) { return limit < Probe(5) ? F(3) : F(4); }

int main(int argc, char **) {
  int yes = argc > 0;
  int no = argc > 9;
  yes ? F(10) : F(11);
  printf("statement: made %d ended %d\n", made, ended);
  F limit(12);
  limit < Probe(13) ? F(14) : F(15);
  printf("tested statement: made %d ended %d\n", made, ended);
  // The callee ends its parameter: the result is printed after.
  int passed = byValue(no ? F(20) : F(21));
  printf("by value %d\n", passed);
  printf("by reference %d\n", byReference(yes ? F(22) : F(23)));
  printf("by reference after test %d\n", byReference(limit < Probe(2) ? F(24) : F(25)));
  {
    F r = chosen(yes);
    F s = chosen(no);
    printf("returned %d %d\n", r.v, s.v);
    F t = chosenAfterTest(F(9));
    printf("returned after test %d\n", t.v);
  }
  printf("member call %d\n", (yes ? F(30) : F(31)).get());
  printf("member call after test %d\n", (limit < Probe(2) ? F(32) : F(33)).get());
  {
    const F &kept = no ? F(40) : F(41);
    printf("kept %d\n", kept.v);
  }
  printf("made %d ended %d probes %d\n", made, ended, probes);
  return made == ended + 1 && probes == 0 ? 0 : 1;
}
