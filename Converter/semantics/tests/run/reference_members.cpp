// Reference members: bound in the constructor's initializer list, read
// and written through, copied by the generated copy constructor (the copy
// refers to the same object), held in a member class and a base, and bound
// to an object given by a reference parameter or a class member.
// sdcc cannot build: a class object passed and returned by value ("SDCC
// cannot pass structure ... as function argument", "Function cannot return
// aggregate")
extern "C" int printf(const char *, ...);

struct Counter {
  int value;
  Counter(int v) : value(v) { printf("Counter(%d)\n", v); }
  Counter(const Counter &o) : value(o.value) { printf("Counter copy %d\n", o.value); }
  ~Counter() { printf("~Counter %d\n", value); }
};

struct IntRef {
  int &m;
  IntRef(int &x) : m(x) {}
  int twice() const { return m * 2; }
  void bump() { ++m; }
};

// A reference to a class object, and a reference member after a plain one.
struct Watch {
  int id;
  Counter &target;
  Watch(int i, Counter &c) : id(i), target(c) { printf("Watch %d on %d\n", id, target.value); }
  ~Watch() { printf("~Watch %d sees %d\n", id, target.value); }
  void add(int k) { target.value += k; }
};

// A class holding a class with a reference member, and one deriving from it.
struct Pair {
  IntRef first;
  IntRef second;
  Pair(int &a, int &b) : first(a), second(b) {}
  void swapValues() {
    int t = first.m;
    first.m = second.m;
    second.m = t;
  }
};

struct Scaled : IntRef {
  int factor;
  Scaled(int &x, int f) : IntRef(x), factor(f) {}
  void apply() { m *= factor; }
};

static int sum(IntRef r) { return r.m + 1; }

static IntRef pick(int &a, int &b, int which) { return which ? IntRef(a) : IntRef(b); }

static void fill(IntRef &r, int v) { r.m = v; }

int main() {
  int a = 1;
  IntRef r(a);
  r.m = 5;
  int v = r.m;
  printf("a=%d v=%d twice=%d\n", a, v, r.twice());
  r.bump();
  printf("after bump a=%d\n", a);

  // The copy refers to the same object.
  IntRef copy = r;
  copy.m = 7;
  printf("copy: a=%d r.m=%d\n", a, r.m);
  IntRef byParen(copy);
  byParen.m += 1;
  printf("byParen: a=%d\n", a);

  // By value into and out of functions, and through a reference.
  printf("sum=%d\n", sum(r));
  int b = 20;
  pick(a, b, 0).m = 21;
  pick(a, b, 1).m += 100;
  printf("picked: a=%d b=%d\n", a, b);
  fill(r, 3);
  printf("filled: a=%d\n", a);

  // The reference parameter's object, not a copy of it.
  Counter c(10);
  {
    Watch w(1, c);
    w.add(5);
    Watch other(2, w.target);
    other.add(1);
  }
  printf("c=%d\n", c.value);

  int x = 1, y = 2;
  Pair p(x, y);
  p.swapValues();
  printf("pair: x=%d y=%d\n", x, y);
  Pair q = p;
  q.first.m = 40;
  printf("pair copy: x=%d\n", x);

  int base = 3;
  Scaled s(base, 4);
  s.apply();
  s.bump();
  printf("scaled: base=%d twice=%d\n", base, s.twice());

  // A member of an array element, and an element of an array bound.
  int cells[3] = {1, 2, 3};
  IntRef middle(cells[1]);
  middle.m = 9;
  printf("cells %d %d %d\n", cells[0], cells[1], cells[2]);
  return 0;
}
