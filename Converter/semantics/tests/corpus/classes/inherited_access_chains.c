// Access to members inherited down chains of classes that add nothing of
// their own: a private derivation half way down, a protected and a private
// member of the top class, each used from several depths.
class Top {
 public:
  int open;
  int call() const { return open; }
 protected:
  int guarded;
 private:
  int hidden;
};
class A1 : public Top { };
class A2 : private A1 {
 public:
  int viaTwo() { return open + guarded + call(); }
  int hiddenInTwo() { return hidden; }   // expect T202
};
class A3 : public A2 {
 public:
  int viaThree() { return open; }   // expect T202
};
class A4 : public A3 { };
class B1 : protected A1 { };
class B2 : public B1 { public: int viaB2() { return open + guarded; } };
class B3 : public B2 { };
int fromOutside(A4 &a) { return a.open; }   // expect T202
int callFromOutside(A4 &a) { return a.call(); }   // expect T202
int guardedFromOutside(A1 &a) { return a.guarded; }   // expect T202
int hiddenFromOutside(A1 &a) { return a.hidden; }   // expect T202
int protectedFromOutside(B3 &b) { return b.open; }   // expect T202
int openDown(A1 &a, B3 &b) { return a.open + a.call() + b.viaB2(); }
