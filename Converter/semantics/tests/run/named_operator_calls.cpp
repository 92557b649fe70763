// Operator functions called by their names, the comma operator among them
// in an initializer, where its comma separates no declarators.
extern "C" int printf(const char *, ...);
struct Gauge {
  int v;
  Gauge &operator=(const Gauge &o) { v = o.v + 1; return *this; }
  bool operator!() const { return v == 0; }
  int operator,(int k) const { return v * 10 + k; }
};
int main() {
  Gauge a, b;
  a.v = 0;
  b.v = 4;
  a.operator=(b);
  int n = a.operator,(7), m = b.Gauge::operator,(2);
  int first = (b, 3);
  printf("%d %d %d %d %d\n", a.v, n, m, first, (int)a.operator!());
  return 0;
}
