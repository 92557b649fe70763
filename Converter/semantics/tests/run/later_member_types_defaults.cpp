// Member types declared below their use in a default argument (sizeof, a
// cast, a functional cast, an enumerator, a later struct's constant) and
// named through their class in member bodies above them (Gauge::Part, from
// a nested class Gauge::Deep::v, sizeof(Gauge::Count)), as in C++.
extern "C" int printf(const char *, ...);
class Gauge {
public:
  Gauge(int g = Count(3)) : gain(g) {}
  int scale(int v, int k = sizeof(Count)) const { return v * k; }
  int cast(long k = (Count)2 + 1) const { return (int)k; }
  int pick(int l = High) const { return l; }
  int span(int n = Part::width + Gauge::Part::width) const;
  int body() const { Gauge::Part p; p.w = Gauge::Part::width; return p.w + (int)sizeof(Gauge::Count) + Gauge::Low; }
  struct In { int f() const { return Gauge::Deep::v; } };
  typedef long Count;
  enum Level { Low, High };
  struct Part { int w; static const int width = 4; };
  struct Deep { static const int v = 9; };
  int gain;
};
int Gauge::span(int n) const { return n + gain; }
int main() {
  Gauge g;
  Gauge::In in;
  printf("%d %d %d %d %d %d\n", g.scale(1), g.cast(), g.pick(), g.span(), g.body(), in.f());
  return 0;
}
