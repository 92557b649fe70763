// Arguments of calls to simple inline member functions that become
// temporaries of the statement: a class temporary bound to a reference
// parameter and a member pointer passed by value; with the calls
// expanded, each parameter is initialised from its temporary.
extern "C" int printf(const char *, ...);
class M {
public:
  M(int v) : v_(v) {}
  M(const M &o) : v_(o.v_) {}
  ~M() {}
  int v_;
};
class Q {
public:
  void post(const M &m) { last = m.v_; }
  int last;
};
int temporaryArgument() {
  Q q;
  q.post(M(3));
  printf("%d\n", q.last);
  return 0;
}
class S {
public:
  void one(int v) { printf("one %d\n", v); }
  void set(void (S::*m)(int)) { m_ = m; }
  void call(int v) { (this->*m_)(v); }
  void (S::*m_)(int);
};
int memberPointerArgument() {
  S s;
  s.set(&S::one);
  s.call(4);
  return 0;
}
int main() { return temporaryArgument() + memberPointerArgument(); }
