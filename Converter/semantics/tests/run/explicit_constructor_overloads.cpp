// Overload choice among converting constructors. The functional notation
// E(x) and the cast (E)x initialise directly: explicit constructors take
// part and the best parameter match wins (E(int) over E(long) for an int).
// A copy initialisation, an argument and a returned value convert
// implicitly: only the constructors not declared explicit take part. The
// constructors print which one ran; no copy constructor or destructor
// prints, since g++ copies the made objects where the translator does not.
// sdcc cannot build: the functional notation's object is returned by value
// ("Function cannot return aggregate")
extern "C" int printf(const char *, ...);
struct Both {
  int v;
  explicit Both(int x) : v(x) { printf("both int %d\n", v); }
  explicit Both(long x) : v((int)x + 100) { printf("both long %d\n", v); }
};
struct Mixed {
  int v;
  explicit Mixed(int x) : v(x) { printf("mixed int %d\n", v); }
  Mixed(long x) : v((int)x + 100) { printf("mixed long %d\n", v); }
};
struct Plain {
  int v;
  Plain(int x) : v(x) { printf("plain int %d\n", v); }
  Plain(long x) : v((int)x + 100) { printf("plain long %d\n", v); }
  Plain(char c) : v(c - 'a' + 200) { printf("plain char %d\n", v); }
};
int both(const Both& b) { return b.v; }
int mixed(Mixed m) { return m.v; }
int plain(const Plain& p) { return p.v; }
Mixed giveMixed(int x) { return x; }
int main() {
  Both a(1);
  Both b = Both(2);
  Both c = (Both)3;
  Both d = Both(4L);
  int fromArgument = both(Both(5));
  printf("both %d %d %d %d %d\n", a.v, b.v, c.v, d.v, fromArgument);
  Mixed e(6);
  Mixed f = 7;
  Mixed g = Mixed(8);
  Mixed h = (Mixed)9;
  printf("mixed %d %d %d %d\n", e.v, f.v, g.v, h.v);
  int converted = mixed(10);
  int made = mixed(Mixed(11));
  int returned = giveMixed(12).v;
  printf("mixed %d %d %d\n", converted, made, returned);
  f = 13;
  printf("assigned %d\n", f.v);
  Plain p = Plain(14);
  Plain q = (Plain)'b';
  int fromInt = plain(15);
  int fromLong = plain(Plain(16L));
  int fromChar = plain('c');
  printf("plain %d %d %d %d %d\n", p.v, q.v, fromInt, fromLong, fromChar);
  return 0;
}
