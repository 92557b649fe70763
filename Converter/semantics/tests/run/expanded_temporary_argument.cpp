// A class temporary bound to the reference parameter of a simple inline
// member function: made once, ended once, also with the call expanded.
// sdcc cannot build: a function returns a class object by value ("Function
// cannot return aggregate"), and "too many parameters" follows from it
extern "C" int printf(const char *, ...);
int made = 0;
int ended = 0;
class M {
public:
  M(int v) : v_(v) { ++made; }
  M(const M &o) : v_(o.v_) { ++made; }
  ~M() { ++ended; }
  int v_;
};
class Q {
public:
  void post(const M &m) { last = m.v_; }
  int last;
};
int main() {
  Q q;
  q.post(M(3));
  printf("last %d made %d ended %d\n", q.last, made, ended);
  return made - ended;
}
