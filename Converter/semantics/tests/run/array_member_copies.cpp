// Generated copy constructors and assignments of classes with array
// members: arrays of scalars (one and two dimensions, of pointers) are
// copied element by element, arrays of class objects through the
// elements' own copy constructor and assignment.
// sdcc cannot build: a class object is passed and returned by value
// ("SDCC cannot pass structure ... as function argument")
extern "C" int printf(const char *, ...);

struct Counter {
  int v;
  Counter() : v(0) {}
  Counter(const Counter &o) : v(o.v + 1) { printf("Counter copy %d\n", o.v); }
  Counter &operator=(const Counter &o) {
    v = o.v + 10;
    printf("Counter assign %d\n", o.v);
    return *this;
  }
};

struct Samples {
  int values[3];
  char grid[2][3];
  const char *names[2];
};

struct Bank {
  Counter counters[2];
  int total;
};

struct Logged : Samples {
  long extra[2];
};

void show(const char *what, const Samples &s) {
  printf("%s %d %d %d %c%c %c%c %s %s\n", what, s.values[0], s.values[1], s.values[2], s.grid[0][0], s.grid[0][2],
         s.grid[1][0], s.grid[1][2], s.names[0], s.names[1]);
}

Samples byValue(Samples s) {
  s.values[0] += 100;
  return s;
}

int main() {
  Samples a;
  for (int i = 0; i < 3; i++) a.values[i] = i + 1;
  for (int r = 0; r < 2; r++)
    for (int c = 0; c < 3; c++) a.grid[r][c] = (char)('a' + r * 3 + c);
  a.names[0] = "north";
  a.names[1] = "south";

  Samples b(a);
  a.values[1] = 20;
  a.grid[1][2] = 'z';
  show("copy", b);
  Samples c;
  c = a;
  a.names[0] = "east";
  show("assigned", c);
  show("by value", byValue(c));
  show("source", a);

  Bank x;
  x.counters[0].v = 3;
  x.counters[1].v = 5;
  x.total = 8;
  Bank y(x);
  printf("bank copy %d %d %d\n", y.counters[0].v, y.counters[1].v, y.total);
  Bank z;
  z = y;
  printf("bank assigned %d %d %d\n", z.counters[0].v, z.counters[1].v, z.total);

  Logged l;
  l.values[0] = 7;
  l.values[1] = 8;
  l.values[2] = 9;
  l.names[0] = "up";
  l.names[1] = "down";
  l.extra[0] = 40;
  l.extra[1] = 41;
  Logged m(l);
  l.extra[1] = 0;
  Logged n;
  n = m;
  m.values[2] = 0;
  printf("logged %d %d %d %s %ld %ld\n", n.values[0], n.values[1], n.values[2], n.names[1], n.extra[0], n.extra[1]);
  return 0;
}
