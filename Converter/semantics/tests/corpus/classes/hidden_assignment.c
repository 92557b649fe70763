// A class's own assignment, generated or written, hides every assignment of
// its bases: an object of a derived class is assigned only from its own
// class (or what converts to it), at any depth of the chain.
class Base { public: int x; };
class Middle : public Base { public: int y; };
class Leaf : public Middle { public: int z; };
class FromBase : public Base {
 public:
  int w;
  FromBase &operator=(const Base &b) { x = b.x; w = 0; return *this; }
};
class BelowFromBase : public FromBase { public: int v; };
void assign() {
  Base b;
  Middle m;
  Leaf l;
  FromBase f;
  BelowFromBase g;
  b = m;
  b = l;
  m = l;
  l = l;
  f = b;
  g = g;
  m = b;   // expect T302
  l = m;   // expect T302
  l = b;   // expect T302
  g = b;   // expect T302
}
