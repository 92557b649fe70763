// Members and bases with constructors and destructors, generated and user
// copy constructors and assignments, arrays of objects, objects passed and
// returned by value, and copies made from temporaries.
// sdcc cannot build: class objects passed and returned by value
extern "C" int printf(const char *, ...);
struct M {
  int x;
  M(int v) : x(v) { printf("M(%d)\n", x); }
  M(const M&) : x(99) { printf("M copy\n"); }
  ~M() { printf("~M(%d)\n", x); }
  M& operator=(const M&) { x = 77; printf("M assign\n"); return *this; }
};
struct B {
  int y;
  B(int v) : y(v) { printf("B(%d)\n", y); }
  ~B() { printf("~B(%d)\n", y); }
};
struct D : B {
  M m;
  D(int v) : B(v), m(v + 1) { printf("D(%d)\n", v); }
  ~D() { printf("~D\n"); }
};
// Generated default, copy, assignment and destructor over its parts.
struct G : B {
  M m;
  G() : B(7), m(8) {}
};
struct E {
  int n;
  E() : n(0) { printf("E()\n"); }
  ~E() { printf("~E\n"); }
};
int take(M) { printf("take\n"); return 5; }
M give(int v) { M r(v); return r; }
int main() {
  D d(1);
  G g;
  G h(g);
  E row[3];
  E grid[2][2];
  D e = D(9);
  M a(40);
  int t = take(a);
  M b = give(50);
  printf("t %d\n", t);
  return 0;
}
