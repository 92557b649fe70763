// Conditional expressions of class type: two lvalues give the chosen
// object itself (assignable, bound to a reference, copied once); values
// of class-valued calls give the chosen call's object, and only the chosen
// call runs. A reference to const bound to a
// call's value keeps it to the end of the block.
// sdcc cannot build: its functions return class objects by value
// ("Function cannot return aggregate")
extern "C" int printf(const char *, ...);

struct Tally {
  int v;
  Tally(int x) : v(x) { printf("make %d\n", v); }
  Tally(const Tally &o) : v(o.v) { printf("copy %d\n", v); }
  ~Tally() { printf("drop %d\n", v); }
  Tally &operator=(const Tally &o) {
    printf("assign %d <- %d\n", v, o.v);
    v = o.v;
    return *this;
  }
};

Tally made(int x) { return Tally(x); }

Tally &pick(int c, Tally &a, Tally &b) { return c ? a : b; }

int main(int argc, char **) {
  int yes = argc > 0;
  int no = argc > 9;
  Tally a(1), b(2);
  pick(yes, a, b).v = 10;
  pick(no, a, b).v = 20;
  printf("%d %d\n", a.v, b.v);
  printf("assigned %d\n", ((yes ? a : b) = Tally(30)).v);
  printf("%d %d\n", a.v, b.v);
  Tally &r = no ? a : b;
  r.v = 40;
  printf("%d %d\n", a.v, b.v);
  Tally copied = yes ? a : b;
  printf("copied %d\n", copied.v);
  printf("chosen %d\n", (no ? made(5) : made(6)).v);
  Tally held = yes ? made(7) : made(8);
  printf("held %d\n", held.v);
  const Tally &kept = made(50);
  printf("kept %d\n", kept.v);
  return 0;
}
