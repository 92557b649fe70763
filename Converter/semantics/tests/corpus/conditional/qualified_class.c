// Two class values that differ in const meet in the const one, an lvalue
// when both are: a non-const member function is refused on the result, a
// const one is not, and a plain reference does not bind to it. A const and
// a volatile operand meet in neither (294).
class Buffer {
public:
  Buffer(int v) : v_(v) { }
  Buffer(const Buffer &o) : v_(o.v_) { }
  ~Buffer() { }
  Buffer negated() const { return Buffer(-v_); }
  int value() { return v_; }
  int peek() const { return v_; }
private:
  int v_;
};
Buffer make(int v);
const Buffer kept(int v);
int direct(const Buffer &b) { return b.value(); }                 // expect T208
int rvalues(const Buffer &b, int which) {
  int sum = (which ? b : b.negated()).value();                     // expect T208
  sum += (which ? make(7) : b).value();                            // expect T208
  sum += (which ? kept(1) : make(2)).value();                      // expect T208
  sum += (which ? b : b.negated()).peek();
  sum += (which ? make(7) : b).peek();
  return sum;
}
int lvalues(const Buffer &b, Buffer &c, int which) {
  int sum = (which ? b : c).value();                               // expect T208
  sum += (which ? c : b).peek();
  const Buffer &bound = which ? c : b;
  Buffer &plain = which ? c : b;                                   // expect T310
  return sum + bound.peek();
}
int plain(Buffer &c, Buffer &d, int which) {
  return (which ? c : make(1)).value() + (which ? c : d).value();
}
int locals(int which) {
  const Buffer a(1), b(2);
  Buffer c(3);
  int sum = (which ? a : b).value();                               // expect T208
  sum += (which ? c : a).value();                                  // expect T208
  return sum + (which ? a : b).peek() + (which ? c : a).peek();
}
class Shared {
public:
  Shared(int v) : v_(v) { }
  int peek() const volatile { return v_; }
  int v_;
};
int crossed(const Shared &a, volatile Shared &b, int which) {
  return (which ? a : b).peek();                                   // expect T294
}
