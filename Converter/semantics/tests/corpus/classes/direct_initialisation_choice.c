// A direct initialisation (T(x), (T)x, a declarator's parentheses) chooses
// among the target's constructors, so a converting constructor and the
// source's conversion function to the same class are no ambiguity there.
class Source;
class Target {
public:
  int v;
  Target(int x) : v(x) {}
  Target(const Source &s);
};
class Source {
public:
  int w;
  operator Target() const { return Target(w + 1); }
};
Target::Target(const Source &s) : v(s.w) {}
int direct(const Source &s) {
  Target a = Target(s);
  Target b = (Target)s;
  Target c(s);
  return a.v + b.v + c.v;
}
