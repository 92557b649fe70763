// Classes of scalars copied and assigned first from places where the
// translator asks for the copy constructor or the assignment itself: a
// conditional's value, brace-list elements, new, a cast, by-value
// arguments and returns, a base or a member copied by a derived or
// enclosing class's generated member, an assignment through a base
// reference, an assignment called by its name, and a class first copied
// inside a member function of another class. Each class is copied or
// assigned only there, so that place declares its member.
// sdcc cannot build: class objects are passed and returned by value.
extern "C" int printf(const char *, ...);

struct Cond { int a, b; };
struct Elem { int v; };
struct Heap { int h; };
struct Cast { int c; };
struct Arg { int x; };
struct Ret { int r; };
struct Base { int b; };
struct Derived : Base { int d; };
struct Inner { int i; };
struct Outer { Inner in; int o; };
struct Viewed { int w; };
struct Pointed { int p; };
struct Late { int l; };
struct ByThree { int t; ByThree(int a, int b, int c) : t(a + b + c) { } };

int takeArg(Arg a) { return a.x * 2; }
Ret makeRet(const Ret &from) { return from; }

struct User {
  int sum(Late l) { return l.l + 1; }
};

int main() {
  Cond c1 = { 1, 2 }, c2 = { 3, 4 };
  int pick = 1;
  Cond c3 = pick ? c1 : c2;
  printf("cond %d %d\n", c3.a, c3.b);

  Elem e = { 7 };
  Elem list[3] = { e, e, e };
  printf("elem %d %d\n", list[0].v, list[2].v);

  Heap h = { 9 };
  Heap *hp = new Heap(h);
  printf("heap %d\n", hp->h);
  delete hp;

  Cast k = { 11 };
  printf("cast %d\n", Cast(k).c);

  Arg a = { 5 };
  printf("arg %d\n", takeArg(a));

  Ret r = { 6 };
  printf("ret %d\n", makeRet(r).r);

  Derived d1;
  d1.b = 1;
  d1.d = 2;
  Derived d2(d1);
  Derived d3;
  d3.b = 0;
  d3.d = 0;
  d3 = d2;
  printf("derived %d %d %d %d\n", d2.b, d2.d, d3.b, d3.d);
  Base b = { 8 };
  Base &part = d3;
  part = b;
  printf("base part %d %d\n", d3.b, d3.d);

  Outer o1;
  o1.in.i = 3;
  o1.o = 4;
  Outer o2 = o1;
  printf("outer %d %d\n", o2.in.i, o2.o);

  Viewed v1 = { 12 }, v2 = { 0 };
  v2.operator=(v1);
  printf("viewed %d\n", v2.w);

  Pointed p1 = { 13 }, p2 = { 0 };
  Pointed *pp = &p2;
  *pp = p1;
  printf("pointed %d\n", p2.p);

  User u;
  Late l = { 14 };
  printf("late %d\n", u.sum(l));

  ByThree t(1, 2, 3);
  ByThree t2 = t;
  printf("three %d %d\n", t.t, t2.t);
  return 0;
}
