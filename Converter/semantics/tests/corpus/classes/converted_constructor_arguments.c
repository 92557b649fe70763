// A constructor argument that takes one user conversion of its own on the
// way to the parameter, where the initialisation is direct: a declaration
// with parentheses (one and two arguments, a local static, an object of
// the file), the functional notation, a cast, new, a mem-initializer and a
// base initializer, through a reference and a by-value parameter; the
// argument's conversion may be a conversion function too. A copy
// initialisation from a value of the parameter's class is one conversion,
// and so is one through a conversion function to the class itself, which
// the copy constructor takes.
// An overload that takes the argument by a standard conversion wins over
// the converted one.
class Part {
public:
  int x;
  Part(int v) : x(v) {}
};
class W {
public:
  int y;
  W(const Part& p) : y(p.x) {}
  W(int a, const Part& p) : y(a + p.x) {}
};
class ByValue {
public:
  int y;
  ByValue(Part p) : y(p.x) {}
};
class Preferred {
public:
  int y;
  Preferred(const Part& p) : y(p.x) {}
  Preferred(long v) : y((int)v) {}
};
class Member {
public:
  W w;
  Member(int v) : w(v) {}
};
class Derived : public W {
public:
  Derived(int v) : W(v) {}
};
class ToPart {
public:
  operator Part() const { return Part(16); }
};
class ToW {
public:
  operator W() const { return W(17); }
};
W fileObject(1);
ToW fileSource;
W fileCopy = fileSource;
int direct(char c) {
  static W kept(2);
  W local(c);
  W pair(3, 4);
  W copied = Part(5);
  ToPart toPart;
  W throughFunction(toPart);
  W fromFunction = fileSource;
  W* heap = new W(6);
  ByValue value(7);
  Preferred preferred(8);
  Member member(9);
  Derived derived(10);
  int sum = W(11).y + ((W)12).y + ByValue(13).y + W(14, 15).y;
  sum += kept.y + local.y + pair.y + copied.y + heap->y + value.y + preferred.y;
  delete heap;
  sum += W(toPart).y + throughFunction.y + fromFunction.y + fileCopy.y;
  return sum + member.w.y + derived.y + fileObject.y;
}
