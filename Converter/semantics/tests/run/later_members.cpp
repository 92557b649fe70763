// Member functions called from bodies in the class before they are
// declared, and one defined only outside the class: each call goes through
// the object the body runs for.
extern "C" int printf(const char *, ...);
class Gauge {
 public:
  Gauge(int v) : value(v) { printf("made %d\n", twice()); }
  int report() { return twice() + offset(); }
  int twice() { return value * 2; }
  int offset();

 private:
  int value;
};

int Gauge::offset() { return value + 100; }

int main() {
  Gauge a(3), b(5);
  printf("%d %d\n", a.report(), b.report());
  return 0;
}
