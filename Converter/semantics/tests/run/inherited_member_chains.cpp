// Members inherited down chains of classes: data members and functions
// found at every depth, overloads and conversions passed through classes
// that add nothing of their name, access through a protected derivation,
// a name hidden half way down, a virtual function hidden by an overload
// and overridden further down, and a base member named like a derived class.
extern "C" int printf(const char *, ...);

class Top {
 public:
  int top;
  int twice(int v) const { return 2 * v; }
  int twice(const char *s) const { return s[0] + 1; }
  operator int() const { return top + 1000; }
  virtual int kind() const { return 1; }
  virtual ~Top() { }
 protected:
  int guarded;
};
class L1 : public Top { public: int l1; };
class L2 : public L1 { public: int l2; };
class L3 : public L2 { public: int l3; int twice(int v) const { return 3 * v; } };
class L4 : public L3 { public: int l4; };
class L5 : protected L4 {
 public:
  int l5;
  int fromAbove() { return top + l1 + guarded; }
  void set(int v) { top = v; l1 = v + 1; guarded = v + 2; }
};
class L6 : public L5 { public: int l6; int deep() { return l2 + l3 + l4 + guarded; } };
class L7 : public L6 { public: int l7; };

// A virtual function hidden by an overload in the middle, overridden below.
class Shape {
 public:
  virtual int area() const { return 1; }
  virtual ~Shape() { }
};
class Hider : public Shape { public: int area(int scale) const { return 10 * scale; } };
class Pass1 : public Hider { };
class Pass2 : public Pass1 { };
class Square : public Pass2 { public: int area() const { return 49; } };

// A base member named like a class derived from it.
struct Named { int Owner; int get() const { return Owner; } void put(int v) { Owner = v; } };
struct Owner : Named { int twice() const { return 2 * get(); } };

int main() {
  L4 d;
  d.top = 5;
  d.l1 = 6;
  d.l2 = 7;
  d.l3 = 8;
  d.l4 = 9;
  printf("%d %d %d %d %d\n", d.top, d.l1, d.l2, d.l3, d.l4);
  printf("%d %d %d\n", d.twice(4), d.twice(5), d.Top::twice(4));
  L2 two;
  two.top = 3;
  printf("%d %d %d\n", two.twice(4), two.twice("a"), (int)two);
  L7 seven;
  seven.set(20);
  seven.l5 = 1;
  seven.l6 = 2;
  seven.l7 = 3;
  printf("%d %d %d %d\n", seven.fromAbove(), seven.l5 + seven.l6 + seven.l7, seven.l6, seven.l7);
  Square sq;
  Shape *s = &sq;
  Hider *h = &sq;
  printf("%d %d %d\n", s->area(), h->area(3), sq.area());
  Owner o;
  o.put(21);
  printf("%d\n", o.twice());
  Top *t = &d;
  return t->kind() == 1 ? 0 : 1;
}
