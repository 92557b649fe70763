// A class whose copy constructor takes a plain reference (N(N &)) cannot
// copy a temporary with it. Copied from a value of its own class or of a
// derived class (a declaration with "=", a return), it is made by another
// of its constructors, as C++ chooses them for a direct initialisation:
// here N(int), given the value's operator int(). An lvalue is copied by
// N(N &).
// sdcc cannot build: its functions return class objects by value
// ("Function cannot return aggregate")
extern "C" int printf(const char *, ...);
struct N {
  int v;
  N(int x) : v(x) { printf("N(%d)\n", x); }
  N(N &o) : v(o.v) { printf("N copy %d\n", o.v); }
  ~N() { printf("~N %d\n", v); }
  operator int() const { return v * 10; }
};
struct D : N {
  D() : N(4) {}
};
N make() { return N(1); }
int main() {
  N a = make();
  N b = a;
  N c = N(2);
  N d = D();
  printf("%d %d %d %d\n", a.v, b.v, c.v, d.v);
  return 0;
}
