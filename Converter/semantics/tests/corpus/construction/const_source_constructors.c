// A constructor whose parameter is a plain reference is no way to make an
// object from a const source, directly, by a cast or as a conversion to a
// reference to const: the reference would drop the const. Constructors
// taking a value or a reference to const still take it.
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
  return level(y) + l.v + (r.p == &y);
}
