// Class objects passed by value: the callee sees a copy made by the copy
// constructor, every copy is ended once, and the caller's object is left
// as it was. The translator makes and ends the copy inside the callee
// (g++ in the caller, around the call), so the program prints counts after
// each statement rather than a trace of the copies.
// sdcc cannot build: class objects passed and returned by value ("SDCC
// cannot pass structure as function argument")
extern "C" int printf(const char *, ...);

int made = 0, ended = 0;

struct P {
  int v;
  P(int x) : v(x) { ++made; }
  P(const P &o) : v(o.v + 100) { ++made; }
  ~P() { ++ended; }
};

static P give(int x) { return P(x); }
static int take(P p) {
  p.v += 1;
  return p.v;
}
static int both(P a, P b) { return a.v - b.v; }
static int nested(P p) { return take(p) + 1; }

int main() {
  P a(4);
  int r = take(a);
  printf("take %d caller %d made %d ended %d\n", r, a.v, made, ended);
  r = take(give(7));
  printf("given %d made %d ended %d\n", r, made, ended);
  r = both(a, a);
  printf("both %d made %d ended %d\n", r, made, ended);
  r = take(P(9));
  printf("temporary %d made %d ended %d\n", r, made, ended);
  r = nested(a);
  printf("nested %d made %d ended %d\n", r, made, ended);
  return 0;
}
