// Brace lists whose elements are objects of derived classes (with virtual
// functions too), or of classes whose first member is a class, a union or
// an array: arrays of them, an aggregate
// with such a member, an array of those aggregates, elements copied from
// objects and the rest of an array filled. The C struct of a derived
// object starts with its base part, so each element's placeholder needs
// the braces of every level in front of the first scalar.
extern "C" int printf(const char *, ...);
struct Base { int a; int b; };
struct Derived : Base { int c; };
struct Deeper : Derived { int d; };
struct Inner { int x; };
struct Outer { Inner first; int y; };
struct Row { int cells[2]; int n; };
struct Holder { int tag; Derived inner; Deeper deep; };
union Either { Inner in; long l; };
struct Tagged { Either e; int tag; };
struct Virtual { virtual int f() { return 1; } int n; };
struct VirtualDerived : Virtual { int f() { return 2; } int m; };
void show(const char* what, const Derived& d) { printf("%s %d %d %d\n", what, d.a, d.b, d.c); }
int main() {
  Derived d;
  d.a = 1;
  d.b = 2;
  d.c = 3;
  Derived e = d;
  e.c = 4;
  Deeper z;
  z.a = 5;
  z.b = 6;
  z.c = 7;
  z.d = 8;
  Outer o;
  o.first.x = 9;
  o.y = 10;
  Row r;
  r.cells[0] = 11;
  r.cells[1] = 12;
  r.n = 13;
  Derived pair[2] = { d, e };
  Derived filled[3] = { e };
  Deeper deeps[2] = { z, z };
  Outer outers[2] = { o, o };
  Row rows[2] = { r };
  Holder h = { 14, d, z };
  Holder hs[2] = { { 15, e, z }, { 16, d, z } };
  Tagged t;
  t.e.in.x = 17;
  t.tag = 18;
  VirtualDerived v;
  v.n = 20;
  v.m = 21;
  Tagged tags[2] = { t, t };
  VirtualDerived virtuals[2] = { v, v };
  show("pair", pair[1]);
  show("filled", filled[0]);
  printf("deeps %d %d\n", deeps[1].a, deeps[1].d);
  printf("outers %d %d\n", outers[1].first.x, outers[1].y);
  printf("rows %d %d %d\n", rows[0].cells[1], rows[0].n, rows[1].n);
  printf("holder %d %d %d\n", h.tag, h.inner.c, h.deep.d);
  printf("holders %d %d %d %d\n", hs[0].tag, hs[0].inner.c, hs[1].tag, hs[1].deep.a);
  printf("tags %d %d\n", tags[1].e.in.x, tags[1].tag);
  printf("virtuals %d %d %d\n", virtuals[1].n, virtuals[1].m, virtuals[1].f());
  return 0;
}
