// Member types declared below the inline bodies that use them: a typedef
// (in a declaration, sizeof, a cast and a functional cast), a pointer to
// function and a member-pointer typedef, an enumeration, a struct, a class
// with a base, from a constructor's initializers, a nested class's body and
// a local class inside a member's body.
extern "C" int printf(const char *, ...);
class C {
public:
  C() : v(Count(2)) {}
  int get() const { Count c = 3; return c + (int)sizeof(Count) * 0 + (Count)v; }
  int sub() const { Sub s; s.v = 5; Kid k; return s.v + k.base + (int)Two; }
  int call() const { Fn f = &C::twice; Field p = &C::v; return f(v) + this->*p; }
  struct Inner { int in() const { Count c = 4; Sub s; s.v = c; return s.v; } };
  int local() const { struct L { Count get() const { return 6; } }; L l; return l.get(); }
  static int twice(int x) { return 2 * x; }
  typedef int Count;
  typedef int (*Fn)(int);
  typedef int C::*Field;
  enum Mode { One = 1, Two };
  struct Sub { int v; };
  struct Base { int base; Base() : base(7) {} };
  class Kid : public Base {};
  int v;
};
int main() {
  C c; C::Inner i;
  printf("%d %d %d %d %d\n", c.get(), c.sub(), c.call(), i.in(), c.local());
  return 0;
}
