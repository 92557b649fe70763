// Pointers to data members and to virtual and non-virtual member
// functions, through objects (.*) and pointers (->*), with the member
// pointer a local, a parameter and a member of another record.
// sdcc cannot build: a member-pointer record is passed by value
// ("SDCC cannot pass structure ... as function argument")
extern "C" int printf(const char *, ...);

struct Base {
  int a;
  int b;
  int plain(int k) { return a * k; }
  virtual int twist(int k) { return b + k; }
};

struct Derived : Base {
  int twist(int k) { return b * k; }
};

int apply(Base *p, int (Base::*f)(int), int k) { return (p->*f)(k); }

// A member pointer held as a member of another record.
struct Table {
  int (Base::*entry)(int);
};

int main() {
  Base x;
  x.a = 3;
  x.b = 4;
  Derived d;
  d.a = 5;
  d.b = 6;
  int Base::*field = &Base::a;
  printf("field a %d %d\n", x.*field, d.*field);
  field = &Base::b;
  x.*field = 40;
  Base *p = &d;
  p->*field = 60;
  printf("field b %d %d\n", x.b, d.b);
  int (Base::*f)(int) = &Base::plain;
  printf("plain %d %d\n", (x.*f)(2), (p->*f)(2));
  f = &Base::twist;
  printf("virtual %d %d %d\n", (x.*f)(2), (p->*f)(2), apply(&d, f, 3));
  Table t;
  t.entry = &Base::plain;
  Table *tp = &t;
  printf("member %d %d\n", (x.*t.entry)(4), (p->*tp->entry)(5));
  tp->entry = &Base::twist;
  printf("member %d %d\n", (x.*t.entry)(4), (p->*tp->entry)(5));
  return 0;
}
