// A class rvalue binds no reference that is not to const: a lone `Gain &`
// candidate given a call's value, a temporary, an operator's result or a
// cast's copy is refused where the argument is, and so is a constructor
// whose reference parameter is not to const given an rvalue to copy.
class Gain {
 public:
  int q;
  Gain(int v) : q(v) {}
  Gain(const Gain &o) : q(o.q) {}
};
Gain operator*(const Gain &a, const Gain &b) { return Gain(a.q * b.q); }
Gain unity() { return Gain(1); }
void trim(Gain &g) { g.q--; }

class Latch {
 public:
  int held;
  Latch(int v) : held(v) {}
  Latch(Latch &o) : held(o.held) {}
};
Latch opened() { Latch l(1); return l; }

class Counter {
 public:
  int n;
  Counter(int &from) : n(from) {}
};

int main() {
  Gain g(2);
  trim(unity());        // expect T253
  trim(Gain(3));        // expect T253
  trim(g * g);          // expect T253
  trim((Gain)g);        // expect T253
  trim(g);
  Latch a(4);
  Latch b(a);
  Latch c(Latch(5));    // expect T253
  Latch d(opened());    // expect T253
  int start = 3;
  Counter e(start);
  Counter f(7);         // expect T253
  Counter h(start + 1); // expect T253
  return g.q + b.held + e.n;
}
