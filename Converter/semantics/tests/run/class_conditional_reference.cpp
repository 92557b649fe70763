// A conditional of two class lvalues returned as a reference.
extern "C" int printf(const char *, ...);

struct Box {
  int v;
};

Box &larger(Box &a, Box &b) { return a.v >= b.v ? a : b; }

int main() {
  Box a, b;
  a.v = 3;
  b.v = 5;
  larger(a, b).v = 9;
  printf("%d %d\n", a.v, b.v);
  return 0;
}
