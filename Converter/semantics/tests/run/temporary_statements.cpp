// A class name with an argument list that cannot be a declarator (a
// literal, an expression) as a statement of its own makes a temporary,
// which ends at the end of the statement; with a name in the parentheses
// the statement declares that name.
// sdcc cannot build: the functional notation's object is returned by value ("Function
// cannot return aggregate")
extern "C" int printf(const char *, ...);

struct F {
  int v;
  F() : v(0) { printf("F()\n"); }
  F(int x) : v(x) { printf("F(%d)\n", x); }
  ~F() { printf("~F %d\n", v); }
  void show() const { printf("show %d\n", v); }
};

int main() {
  int n = 5;
  F(3);
  printf("after literal\n");
  F(n + 1);
  printf("after expression\n");
  F(-2);
  printf("after negative\n");
  F(n).show();
  printf("after member call\n");
  F(x);
  x.v = 9;
  printf("declared %d\n", x.v);
  return 0;
}
