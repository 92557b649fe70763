// The messages about a member stand on the member's line, not on its
// class head's: a member defined in the class body several lines below
// the head that redeclares another, overrides with another result type, or
// gives a second body.
class Base {
 public:
  virtual int value() { return 1; }
  virtual int count();
};

class Derived : public Base {
 public:
  int a;

  char value() { return 2; }   // expect T217
  char count();   // expect T217
};

class Twice {
 public:
  void f();
  int g;

  void f() { }   // expect T206
};

class Bodies {
 public:
  void f() { }
  int g;

  void f() { }   // expect T207
};
