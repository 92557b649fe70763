// The messages about a member stand on the member's line, not on its
// class head's: a member defined in the class body several lines below
// the head that redeclares another, overrides with another result type, or
// gives a second body; a body followed by a declaration of the same member
// is reported once, at the declaration.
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

class BodyFirst {
 public:
  int h(int a)
  {
    return a;
  }
  int h(int b);   // expect T206
};
