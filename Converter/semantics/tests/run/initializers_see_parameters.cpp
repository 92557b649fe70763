// A constructor's initializers see its parameters: one named like a type
// hides the type there as in the body, out of the class and in it, beside
// a base's initializer and a type the parameters leave visible.
extern "C" int printf(const char *, ...);
typedef int Count;
typedef unsigned char Byte;
struct Base {
  int b;
  Base(int x) : b(x) {}
};
struct Out {
  int m;
  Out(int Count);
};
Out::Out(int Count) : m(Count + 1) {}
struct In {
  int m, n;
  In(int Count, Byte Byte) : m(Count * 2), n(Count - Byte) {}
};
struct Derived : Base {
  int m;
  Derived(int Count);
};
Derived::Derived(int Count) : Base(Count * 3), m(Count) { m += Count; }
struct Typed {
  int m;
  Typed(int a) : m(Count(a) + sizeof(Byte)) { Count c = a; m += c; }
};
int main() {
  Out o(4);
  In i(5, 2);
  Derived d(6);
  Typed t(7);
  printf("%d %d %d %d %d %d\n", o.m, i.m, i.n, d.b, d.m, t.m);
  return 0;
}
