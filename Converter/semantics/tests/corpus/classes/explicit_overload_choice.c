// An argument that only an explicit constructor converts takes no implicit
// conversion: the overload that a converting constructor reaches is
// chosen, whatever the order of the declarations, for functions, member
// functions and operators. When every overload needs an explicit one, the
// call is refused.
class Exp {
public:
  int v;
  explicit Exp(int x) : v(x) {}
};
class Imp {
public:
  int v;
  Imp(int x) : v(x) {}
};
class Other {
public:
  int v;
  explicit Other(int x) : v(x) {}
};
int f(Exp e) { return e.v; }
int f(Imp i) { return i.v + 1; }
int g(Imp i) { return i.v; }
int g(Exp e) { return e.v + 1; }
int pair(Imp i, Exp e) { return i.v + e.v; }
int pair(Imp i, Imp j) { return i.v + j.v + 1; }
class Made {
public:
  int v;
  int take(Exp e) { return e.v; }
  int take(Imp i) { return i.v + 1; }
};
class Wrap {
public:
  int v;
};
int operator+(const Wrap &w, const Exp &e) { return w.v + e.v; }
int operator+(const Wrap &w, const Imp &i) { return w.v + i.v + 1; }
int h(Exp e) { return e.v; }
int h(Other o) { return o.v; }
int uses(Made m, Wrap w) {
  return f(1) + g(2) + pair(1, 2) + m.take(3) + (w + 4);
}
int refused() {
  return h(5);   // expect T208
}
