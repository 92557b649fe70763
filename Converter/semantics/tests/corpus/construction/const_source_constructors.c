// A constructor whose parameter is a plain reference is no way to make an
// object from a const or volatile source, directly, by a cast or as a
// conversion to a reference to const: the reference would drop the
// qualifier; nor one taking a reference to const from a volatile source.
// Constructors taking a value or a reference to const still take a const
// source, and a value constructor a volatile one.
struct Counter {
  Counter(int &r) : p(&r) {}
  int *p;
};
struct Reading {
  Reading(const int &r) : p(&r) {}
  const int *p;
};
struct Level {
  Level(int v) : v(v) {}
  int v;
};
int compute();
void keep(const Counter &c);
void show(const Reading &r);
int level(const Level &l) { return l.v; }
int main() {
  const int y = compute();
  Counter a(y);                        // expect T208
  Counter b = Counter(y);              // expect T302
  keep(y);                             // expect T208
  Reading r(y);
  show(y);
  Level l(y);
  volatile int reg = 4;
  Counter c(reg);                      // expect T208
  keep(reg);                           // expect T208
  Reading v(reg);                      // expect T208
  Level m(reg);
  return level(y) + level(reg) + l.v + m.v + (r.p == &y);
}
