// The object operand of `->*` and `.*` is evaluated once, whether the
// member is data, a virtual or a non-virtual function, and whether the
// object comes from a call, a reference result, an increment or a class
// value; in a loop condition once per test.
// sdcc cannot build: member-pointer records and class objects passed and
// returned by value ("SDCC cannot pass structure", "Function cannot return
// aggregate")
extern "C" int printf(const char *, ...);

struct S {
  int v;
  virtual int get() { return v; }
  int plain() { return v + 100; }
  int twice() const { return v * 2; }
  int viaThis(int (S::*f)()) { return (this->*f)(); }
  virtual ~S() {}
};

struct Made {
  int v;
  Made(int k) : v(k) { printf("Made(%d)\n", v); }
  Made(const Made &o) : v(o.v) { printf("Made copy(%d)\n", v); }
  ~Made() { printf("~Made(%d)\n", v); }
  virtual int get() { return v; }
};

static S objs[4];
static int calls = 0;
static S *next() { return &objs[calls++]; }
static S &nextRef() { return objs[calls++]; }
static const S *nextConst() { return &objs[calls++]; }
static Made make(int k) { ++calls; return Made(k); }

int main() {
  for (int i = 0; i < 4; ++i) objs[i].v = 10 + i;
  int S::*pm = &S::v;
  int (S::*pf)() = &S::get;
  int (S::*pp)() = &S::plain;
  int (S::*pc)() const = &S::twice;
  int (Made::*mf)() = &Made::get;
  int x = next()->*pm;
  printf("data %d calls=%d\n", x, calls);
  calls = 0;
  next()->*pm = 20;
  printf("stored %d calls=%d\n", objs[0].v, calls);
  calls = 0;
  int y = (next()->*pf)();
  printf("virtual %d calls=%d\n", y, calls);
  calls = 0;
  y = (next()->*pp)();
  printf("plain %d calls=%d\n", y, calls);
  calls = 0;
  y = (nextRef().*pf)();
  printf("reference %d calls=%d\n", y, calls);
  calls = 0;
  y = ((*next()).*pf)();
  printf("dereferenced %d calls=%d\n", y, calls);
  calls = 0;
  y = (nextConst()->*pc)();
  printf("const %d calls=%d\n", y, calls);
  calls = 0;
  y = (make(5).*mf)();
  printf("class value %d calls=%d\n", y, calls);
  S *s = objs;
  y = ((s++)->*pf)();
  printf("increment %d advanced %d\n", y, s == objs + 1);
  calls = 0;
  objs[0].v = 10;
  int tests = 0;
  while ((next()->*pf)() < 13) ++tests;
  printf("loop tests=%d calls=%d\n", tests, calls);
  printf("this %d\n", objs[1].viaThis(&S::plain));
  return 0;
}
