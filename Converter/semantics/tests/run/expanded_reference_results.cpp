// Member functions that return references, used as objects: passed on to
// a reference parameter, read, assigned, bound and addressed; with simple
// inline functions expanded the call's result names what it refers to.
// sdcc cannot build: a function returns a class object by value ("Function
// cannot return aggregate"), and "too many parameters" follows from it
extern "C" int printf(const char *, ...);
class P {
public:
  P(int x) : x_(x) {}
  int x() const { return x_; }
  int x_;
};
class S {
public:
  S() : at_(5), n_(1) {}
  const P &at() const { return at_; }
  P &place() { return at_; }
  int &count() { return n_; }
private:
  P at_;
  int n_;
};
void show(const P &p) { printf("%d\n", p.x()); }
int main() {
  S s;
  show(s.at());
  printf("%d\n", s.at().x());
  s.place() = P(7);
  s.place().x_ += 1;
  const P &r = s.place();
  s.count() = 4;
  s.count() += 2;
  int *n = &s.count();
  ++*n;
  printf("%d %d %d\n", r.x(), s.count(), *n);
  return 0;
}
