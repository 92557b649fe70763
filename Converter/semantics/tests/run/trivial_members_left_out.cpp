// Generated default constructors and destructors with nothing to do are
// left out of the C with every call of them: objects of every storage,
// arrays, new and delete, a base and members that do nothing, early
// returns and breaks that destroy objects. Those that set a virtual table
// pointer, construct a member with a constructor of its own, or make a
// temporary stay.
// sdcc cannot build: class objects are passed and returned by value.
extern "C" int printf(const char *, ...);

struct Plain {
  int x, y;
};

// Base and members all do nothing.
struct Wrap : Plain {
  Plain inner;
  int k;
};

struct Counted {
  static int live;
  int n;
  Counted() : n(5) { ++live; }
  ~Counted() { --live; }
};
int Counted::live = 0;

// A member that does something: its generated members call it.
struct Holder {
  Plain p;
  Counted c;
};

// The constructor sets the virtual table pointer.
struct Virtual : Plain {
  virtual int f() const { return x + 100; }
};

// Used as a temporary: its constructor makes the value.
struct Temp {
  int v;
};

// A member array of a class that does nothing.
struct Rows {
  Plain row[3];
};

Plain global;
Wrap globalWrap;

int firstAbove(int limit) {
  for (int i = 0; i < 10; ++i) {
    Wrap w;
    w.k = i;
    if (w.k > limit) return w.k;
  }
  return -1;
}

int sumUntil(int stop) {
  int sum = 0;
  for (int i = 0; i < 10; ++i) {
    Plain p;
    p.x = i;
    if (p.x == stop) break;
    sum += p.x;
  }
  return sum;
}

Plain made(int x) {
  Plain p;
  p.x = x;
  p.y = x * 2;
  return p;
}

int main() {
  static Plain once;
  once.x = 3;
  global.y = 4;
  globalWrap.inner.x = 5;
  Plain local;
  local.x = 6;
  Plain row[4];
  row[3].y = 7;
  printf("objects %d %d %d %d %d\n", once.x, global.y, globalWrap.inner.x, local.x, row[3].y);

  Plain *one = new Plain;
  one->x = 8;
  Wrap *many = new Wrap[3];
  many[2].inner.y = 9;
  printf("heap %d %d\n", one->x, many[2].inner.y);
  delete one;
  delete[] many;

  {
    Holder h;
    Holder hs[2];
    printf("holders %d %d live %d\n", h.c.n, hs[1].c.n, Counted::live);
  }
  printf("live after %d\n", Counted::live);

  Virtual v;
  v.x = 1;
  Plain &base = v;
  printf("virtual %d %d\n", v.f(), base.x);

  printf("temporary %d\n", Temp().v * 0);
  Rows rows;
  rows.row[2].x = 10;
  Plain copy = made(11);
  printf("rows %d copy %d %d\n", rows.row[2].x, copy.x, copy.y);
  printf("early %d break %d\n", firstAbove(4), sumUntil(5));
  return 0;
}
