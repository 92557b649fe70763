// A class operand of && and || is tested through its conversion: to bool,
// to an integer and to a pointer, on either side, in conditions and as
// values, and with a right operand that runs only sometimes.
// sdcc cannot build: class objects returned by value ("Function cannot
// return aggregate")
extern "C" int printf(const char *, ...);

struct Flag {
  int on;
  Flag(int v) : on(v) {}
  operator bool() const { return on != 0; }
};

struct Count {
  int n;
  Count(int v) : n(v) {}
  operator int() const { return n; }
};

struct Name {
  const char *text;
  Name(const char *t) : text(t) {}
  operator const char *() const { return text; }
};

static int calls = 0;
static Flag probe(int v) {
  ++calls;
  return Flag(v);
}

int main() {
  Flag yes(1), no(0);
  Count zero(0), three(3);
  Name named("x"), unnamed(0);
  int k = 2;
  printf("and %d %d %d %d\n", (int)(yes && k > 1), (int)(no && k > 1), (int)(k > 1 && yes), (int)(yes && no));
  printf("or %d %d %d %d\n", (int)(no || k > 5), (int)(k > 5 || yes), (int)(no || no), (int)(no || yes));
  printf("int %d %d %d\n", (int)(three && zero), (int)(zero || three), (int)(three && k));
  printf("pointer %d %d\n", (int)(named && yes), (int)(unnamed || no));
  while (yes && k) --k;
  printf("k %d\n", k);
  if (no || three) printf("if taken\n");
  int before = calls;
  bool r = no && probe(1);
  printf("skipped %d %d\n", (int)r, calls - before);
  r = yes && probe(0);
  printf("ran %d %d\n", (int)r, calls - before);
  r = probe(1) || probe(1);
  printf("once %d %d\n", (int)r, calls - before);
  return 0;
}
