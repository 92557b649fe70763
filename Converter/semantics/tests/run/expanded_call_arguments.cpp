// A member pointer passed by value to a simple inline member function:
// with the call expanded, the parameter is initialised from the "_ptom"
// temporary the argument becomes.
// sdcc cannot build: a class argument passed by value ("SDCC cannot pass
// structure as function argument")
extern "C" int printf(const char *, ...);
class S {
public:
  void one(int v) { printf("one %d\n", v); }
  void set(void (S::*m)(int)) { m_ = m; }
  void call(int v) { (this->*m_)(v); }
  void (S::*m_)(int);
};
int main() {
  S s;
  s.set(&S::one);
  s.call(4);
  return 0;
}
