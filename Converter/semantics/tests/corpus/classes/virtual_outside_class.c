// "virtual" is written on a member's declaration in its class; on its
// definition outside the class it is refused (248), in the class it is not.
class V {
 public:
  virtual int f();
  virtual int g();
  virtual int h() { return 3; }
};
virtual int V::f() { return 1; }          // expect T248
int V::g() { return 2; }
int main() {
  V v;
  return v.f() + v.g() + v.h();
}
