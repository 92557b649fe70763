// Where a constructor argument's own user conversion is refused: a copy
// initialisation from the argument's type needs two user conversions, the
// parameter's converting constructor is explicit (the parameter is
// copy-initialised), the argument reaches the parameter's converting
// constructor only through a conversion function (two user conversions in
// a direct form too) or a copy initialisation reaches it through one, or
// two parameter classes convert the argument alike.
class Part {
public:
  int x;
  Part(int v) : x(v) {}
};
class W {
public:
  int y;
  W(const Part& p) : y(p.x) {}
};
class Sealed {
public:
  int x;
  explicit Sealed(int v) : x(v) {}
};
class FromSealed {
public:
  int y;
  FromSealed(const Sealed& s) : y(s.x) {}
};
class Other {
public:
  int x;
  Other(int v) : x(v) {}
};
class Either {
public:
  int y;
  Either(const Part& p) : y(p.x) {}
  Either(const Other& o) : y(o.x) {}
};
class Counted {
public:
  operator int() const { return 1; }
};
class ToPart {
public:
  operator Part() const { return Part(2); }
};
W fileCopy = 1;   // expect T208
int refused() {
  int sum = 0;
  W copy = 2;   // expect T208
  FromSealed sealed(3);   // expect T404
  FromSealed direct(Sealed(3));
  Counted counted;
  W twice(counted);   // expect T208
  W copiedCount = counted;   // expect T208
  ToPart toPart;
  W copiedPart = toPart;   // expect T208
  sum = W(counted).y;   // expect T302
  sum += FromSealed(4).y;   // expect T302
  Either either(5);   // expect T208
  sum += Either(6).y;   // expect T301
  sum += ((Either)7).y;   // expect T301
  FromSealed* heap = new FromSealed(8);   // expect T404
  return sum + copy.y + direct.y + heap->y;
}
