// Operators on class values returned by calls: a member and a file-scope
// operator+ and unary operator-, a conversion operator on the returned
// object. Each returned object is made, the operator is called on it, and
// it is ended once; it is never assigned through the class's operator=.
// Where one expression makes several of them, a Counted (which counts but
// does not print) shows the numbers: the order in which g++ evaluates and
// ends them is not the translator's.
// sdcc cannot build: its functions return class objects by value
// ("Function cannot return aggregate")
extern "C" int printf(const char *, ...);

struct N {
  int v;
  N(int x) : v(x) { printf("N(%d)\n", x); }
  N(const N &o) : v(o.v) { printf("N copy %d\n", o.v); }
  ~N() { printf("~N %d\n", v); }
  N &operator=(const N &o) {
    v = o.v;
    printf("N assign %d\n", o.v);
    return *this;
  }
  N operator+(int k) const { return N(v + k); }
  N operator-() const { return N(-v); }
  operator int() const { return v * 10; }
};

struct M {
  int v;
  M(int x) : v(x) { printf("M(%d)\n", x); }
  M(const M &o) : v(o.v) { printf("M copy %d\n", o.v); }
  ~M() { printf("~M %d\n", v); }
};

M operator+(const M &a, int k) { return M(a.v + k); }
M operator-(const M &a) { return M(-a.v); }

int made = 0, ended = 0;

struct Counted {
  int v;
  Counted(int x) : v(x) { ++made; }
  Counted(const Counted &o) : v(o.v) { ++made; }
  ~Counted() { ++ended; }
  Counted operator+(int k) const { return Counted(v + k); }
  operator int() const { return v; }
};

Counted operator+(const Counted &a, const Counted &b) { return Counted(a.v + b.v); }

static N f() { return N(1); }
static M mf() { return M(3); }
static Counted cf() { return Counted(5); }
static Counted cg() { return Counted(6); }

int main() {
  {
    N a = f() + 1;
    printf("a=%d\n", a.v);
  }
  {
    N b = -f();
    printf("b=%d\n", b.v);
  }
  {
    int i = f();
    printf("i=%d\n", i);
  }
  {
    M c = mf() + 1;
    printf("c=%d\n", c.v);
    M e = -mf();
    printf("e=%d\n", e.v);
  }
  {
    Counted s = cf() + cg();
    printf("s=%d made %d ended %d\n", s.v, made, ended);
    int j = cf() + 5;
    printf("j=%d made %d ended %d\n", j, made, ended);
    printf("sum %d\n", (cf() + cg()).v);
    printf("member %d\n", (cf() + 2).v);
    printf("made %d ended %d\n", made, ended);
  }
  printf("made %d ended %d\n", made, ended);
  return made == ended ? 0 : 1;
}
