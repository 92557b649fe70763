// Class temporaries on the right of && and || and in one branch of ?:
// exist only when that operand is evaluated: each construction and
// destruction prints, so one made for an operand that was skipped shows.
// sdcc cannot build: its functions return class objects by value
// ("Function cannot return aggregate")
extern "C" int printf(const char *, ...);

struct Probe {
  int v;
  Probe(int x) : v(x) { printf("make %d\n", v); }
  Probe(const Probe &o) : v(o.v) { printf("copy %d\n", v); }
  ~Probe() { printf("drop %d\n", v); }
  int big() const { return v > 3; }
};

Probe probe(int x) { return Probe(x); }
int exceeds(const Probe &p) { return p.v > 3; }

int main(int argc, char **) {
  int on = argc > 0;
  int off = argc > 9;
  int r;
  r = off && exceeds(probe(1));
  printf("and skipped %d\n", r);
  r = on && exceeds(probe(5));
  printf("and taken %d\n", r);
  r = on || probe(2).big();
  printf("or skipped %d\n", r);
  r = off || probe(6).big();
  printf("or taken %d\n", r);
  r = off ? exceeds(probe(3)) : 0;
  printf("branch skipped %d\n", r);
  r = on ? exceeds(probe(9)) : exceeds(probe(4));
  printf("branch taken %d\n", r);
  if (off && probe(11).big()) printf("never\n");
  while (on && exceeds(probe(12))) on = 0;
  r = on || exceeds(probe(13));
  printf("value %d\n", r);
  return 0;
}
