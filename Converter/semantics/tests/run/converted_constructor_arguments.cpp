// A constructor whose argument needs a converting constructor of the
// parameter's class first: the declaration W w(5), the functional notation
// W(5), a cast, new W(5), a member initializer and a base initializer all
// make the parameter's object from the argument, call the constructor and
// end that object; by reference and by value, with an overload that takes
// the argument by a standard conversion preferred to the converted one.
// Each constructor and destructor prints what it makes and ends.
// sdcc cannot build: a converting constructor's expression form returns its
// object by value and a class object is passed by value ("Function cannot
// return aggregate", "SDCC cannot pass structure ... as function argument")
extern "C" int printf(const char *, ...);
struct Part {
  int x;
  Part(int v) : x(v) { printf("part %d\n", x); }
  Part(const Part& other) : x(other.x + 100) { printf("copy part %d\n", x); }
  ~Part() { printf("end part %d\n", x); }
};
struct W {
  int y;
  W(const Part& p) : y(p.x * 2) { printf("w %d\n", y); }
  W(const W& other) : y(other.y + 1000) { printf("copy w %d\n", y); }
  ~W() { printf("end w %d\n", y); }
};
// A parameter by value is copied and ended at other points here than under
// g++ (see README.md): its class traces only what it is made from.
struct Tag {
  int x;
  Tag(int v) : x(v) { printf("tag %d\n", x); }
};
struct ByValue {
  int y;
  ByValue(Tag t) : y(t.x + 1) { printf("by value %d\n", y); }
  ~ByValue() { printf("end by value %d\n", y); }
};
struct Preferred {
  int y;
  Preferred(const Part& p) : y(p.x) { printf("preferred part %d\n", y); }
  Preferred(long v) : y((int)v + 7) { printf("preferred long %d\n", y); }
};
struct Holder {
  W held;
  Holder(int v) : held(v) { printf("holder %d\n", held.y); }
  ~Holder() { printf("end holder\n"); }
};
struct Derived : W {
  Derived(int v) : W(v + 1) { printf("derived %d\n", y); }
  ~Derived() { printf("end derived\n"); }
};
// The argument's own conversion may be a conversion function; a copy
// initialisation may convert through one to the class itself.
struct ToPart {
  int v;
  ToPart(int x) : v(x) {}
  operator Part() const { return Part(v); }
};
struct Plain {
  int y;
  Plain(int v) : y(v) {}
};
struct ToPlain {
  operator Plain() const { return Plain(21); }
};
int twice(const W& w) { return w.y * 2; }
int main() {
  W a(5);
  printf("declared %d\n", a.y);
  printf("functional %d\n", W(6).y);
  printf("cast %d\n", ((W)7).y);
  printf("argument %d\n", twice(W(8)));
  W* p = new W(9);
  printf("heap %d\n", p->y);
  delete p;
  ByValue c(11);
  printf("by value %d\n", c.y);
  printf("by value functional %d\n", ByValue(12).y);
  Preferred d(13);
  printf("preferred %d\n", d.y);
  ToPart source(19);
  W f(source);
  printf("through a function %d\n", f.y);
  ToPlain plainSource;
  Plain g = plainSource;
  printf("copied through a function %d\n", g.y);
  Holder h(14);
  Derived e(15);
  printf("members %d %d\n", h.held.y, e.y);
  return 0;
}
