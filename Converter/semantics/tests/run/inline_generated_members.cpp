// Generated members reached only from the bodies of simple inline
// functions, which -OPT:EIM copies to their calls: default construction,
// copy, assignment and destruction of a class of scalars (its default
// constructor and destructor do nothing), of a class of scalars holding
// one, and of classes whose members and base hold a counted object, used
// through locals, brace lists, arrays, by-value parameters and returns,
// result temporaries (one of them the only destruction of its class until
// the end), nested expanded calls, loop and if conditions, constructor
// initializers, a static local, inline members that copy and assign their
// own class, and local classes of an inline function expanded twice.
// sdcc cannot build: class objects are passed and returned by value.
extern "C" int printf(const char *, ...);

struct Tracked {
  static int live, made, copies, ends;
  int v;
  Tracked() : v(1) {
    ++live;
    ++made;
  }
  Tracked(const Tracked &o) : v(o.v + 10) {
    ++live;
    ++copies;
  }
  Tracked &operator=(const Tracked &o) {
    v = o.v + 100;
    return *this;
  }
  ~Tracked() {
    --live;
    ++ends;
  }
};
int Tracked::live = 0;
int Tracked::made = 0;
int Tracked::copies = 0;
int Tracked::ends = 0;

struct Plain {
  int a, b;
};

// A class of scalars holding one.
struct Outer {
  Plain in;
  int n;
};

// Generated members that call Tracked's.
struct Holder {
  Tracked t;
  int k;
};

// Generated members that call a base's and a member's.
struct Derived : Holder {
  Plain p;
  Tracked u;
  int self() const { return k + p.a + u.v; }
  Derived twin() const {
    Derived d = *this;
    d.k = k + 1;
    return d;
  }
  void take(const Derived &o) { *this = o; }
};

// An aggregate of both kinds, and a class that builds its members from
// expanded calls.
struct Mixed {
  Plain in;
  Holder h;
  int n;
};
struct Built {
  Plain in;
  Holder h;
  Built(const Plain &p, const Holder &g);
};

inline Plain makePlain(int a, int b) {
  Plain p;
  p.a = a;
  p.b = b;
  return p;
}
inline Plain samePlain(const Plain &x) { return x; }
inline int sumPlain(Plain p) { return p.a + p.b; }
inline void assignPlain(Plain &to, const Plain &from) { to = from; }
inline Outer wrap(Plain p, int n) {
  Outer o;
  o.in = p;
  o.n = n;
  return o;
}
inline int plainArrays() {
  Plain arr[3];
  for (int i = 0; i < 3; ++i) {
    arr[i].a = i;
    arr[i].b = i * 2;
  }
  Plain copy[2] = { arr[1], arr[2] };
  return copy[0].a + copy[1].b;
}
inline int plainBraces(int x) {
  Plain p = { x, x + 1 };
  Outer o = { p, 3 };
  Outer c = o;
  return c.in.b + c.n;
}

inline Holder makeHolder(int k) {
  Holder h;
  h.k = k;
  return h;
}
inline Holder same(const Holder &x) { return x; }
inline int holderValue(Holder h) { return h.k + h.t.v; }
inline void assignHolder(Holder &to, const Holder &from) { to = from; }
inline int holderArray() {
  Holder hs[2];
  hs[0].k = 4;
  hs[1] = hs[0];
  return hs[1].k + hs[1].t.v;
}
inline int holderTemporary() { return makeHolder(5).k; }
inline Derived makeDerived(int k) {
  Derived d;
  d.k = k;
  d.p.a = 2;
  d.p.b = 3;
  return d;
}
inline int derivedValue(Derived d) { return d.self(); }

// Local classes: the copies of the body use the members of the classes
// the function itself declares.
inline int localClasses(int k) {
  struct Pair {
    Tracked t;
    int k;
  };
  struct Flat {
    int a, b;
  };
  Pair p;
  p.k = k;
  Pair q = p;
  Pair r;
  r = q;
  Flat f = { k, 2 };
  Flat g = f;
  Flat arr[2];
  arr[1] = g;
  return r.t.v + r.k + arr[1].a;
}

Built::Built(const Plain &p, const Holder &g) : in(samePlain(p)), h(same(g)) {}
static Plain give(const Plain &p) { return samePlain(p); }
static Holder giveHolder(const Holder &h) { return same(h); }
static int firstKept(const Holder &h) {
  static Holder kept = same(h);
  return kept.t.v;
}

static void report(const char *what, int value) { printf("%s %d live %d\n", what, value, Tracked::live); }

int main() {
  // The only Holder made before the end is on the heap: the result
  // temporaries of the first expanded calls are the first destructions.
  Holder *heap = new Holder;
  heap->k = 4;
  {
    int v = same(*heap).k;
    report("heap temporary", v);
    v = same(same(*heap)).t.v;
    report("nested temporaries", v);
  }

  Plain p = makePlain(3, 4);
  {
    int v = sumPlain(p);
    report("sumPlain", v);
  }
  Plain q = samePlain(p);
  report("samePlain", q.a * 10 + q.b);
  Plain r;
  r.a = 0;
  r.b = 0;
  assignPlain(r, q);
  report("assignPlain", r.a + r.b);
  Outer o = wrap(makePlain(1, 2), 9);
  report("wrap", o.in.a + o.in.b + o.n);
  {
    int v = plainArrays();
    report("plainArrays", v);
    v = plainBraces(5);
    report("plainBraces", v);
    v = sumPlain(makePlain(7, 8));
    report("temporary argument", v);
    v = sumPlain(samePlain(samePlain(p)));
    report("nested plain", v);
  }

  {
    Holder h = makeHolder(2);
    report("makeHolder", h.k);
    int v = holderValue(h);
    report("holderValue", v);
    Holder g;
    g.k = 0;
    assignHolder(g, h);
    report("assignHolder", g.k * 1000 + g.t.v);
    v = holderArray();
    report("holderArray", v);
    v = holderTemporary();
    report("holderTemporary", v);

    int n = 0;
    while (samePlain(p).a + n < 5) ++n;
    report("while", n);
    int taken = 0;
    if (same(h).k == 2) taken = 1;
    report("if", taken);
    int sum = 0;
    for (int i = 0; same(h).k + i < 5; ++i) sum += i;
    report("for", sum);

    Plain arr[2] = { samePlain(p), makePlain(5, 6) };
    report("plain braces", arr[0].b * 10 + arr[1].a);
    Holder hs[2] = { same(h), same(same(h)) };
    report("holder braces", hs[0].t.v * 100 + hs[1].t.v);
    Mixed m = { samePlain(p), same(h), 7 };
    report("mixed braces", m.in.a * 10000 + m.h.t.v * 100 + m.n);
    Built b(p, h);
    report("initializers", b.in.b * 100 + b.h.t.v);
    Plain given = give(p);
    Holder givenHolder = giveHolder(h);
    report("returns", given.a * 100 + givenHolder.t.v);
    v = firstKept(h);
    v += firstKept(h);
    report("static local", v);
  }
  report("after holders", 0);

  {
    Derived d = makeDerived(6);
    int v = derivedValue(d);
    report("derivedValue", v);
    Derived e = d.twin();
    report("twin", e.k);
    Derived f;
    f.k = 0;
    f.take(e);
    report("take", f.k * 1000 + f.u.v);
  }
  report("after derived", 0);

  {
    int v = localClasses(3);
    report("local classes", v);
    v = localClasses(4);
    report("local classes again", v);
  }
  delete heap;
  printf("made %d, made and copied less ended %d\n", Tracked::made, Tracked::made + Tracked::copies - Tracked::ends);
  return 0;
}
