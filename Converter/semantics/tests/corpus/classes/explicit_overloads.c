// The functional notation and a cast choose among all converting
// constructors by the argument's match to the parameter, explicit ones
// included; an implicit conversion chooses among those not declared
// explicit. Two constructors whose parameters an int reaches equally well
// stay ambiguous.
class Exact {
public:
  int v;
  explicit Exact(int x) : v(x) {}
  explicit Exact(long x) : v(2) {}
};
class Mixed {
public:
  int v;
  explicit Mixed(int x) : v(x) {}
  Mixed(long x) : v(2) {}
};
class Even {
public:
  int v;
  Even(long x) : v(1) {}
  Even(double x) : v(2) {}
};
int chosen(int k) {
  Exact a = Exact(k);
  Exact b = (Exact)k;
  Mixed c = Mixed(k);
  Mixed d = k;
  Even e = Even(k);   // expect T301
  Even f = (Even)k;   // expect T301
  return a.v + b.v + c.v + d.v + e.v + f.v;
}
