// Pure virtual functions of every kind of result: int, a class value, a
// pointer, a reference and void, called through the base's reference.
// sdcc cannot build: a function returns a class object by value ("Function
// cannot return aggregate"), and it calls virtual-table entries
extern "C" int printf(const char *, ...);
class P { public: P() : x(1) {} int x; };
class A {
public:
  virtual ~A() {}
  virtual int n() const = 0;
  virtual P where() const = 0;
  virtual const char *name() = 0;
  virtual P &ref() = 0;
  virtual void act() = 0;
};
class B : public A {
public:
  int n() const { return 2; }
  P where() const { P p; return p; }
  const char *name() { return "b"; }
  P &ref() { return p_; }
  void act() {}
  P p_;
};
int main() { B b; A &a = b; printf("%d %d %s %d\n", a.n(), a.where().x, a.name(), a.ref().x); return 0; }
