// A non-static member function named without a call or `&' is refused
// (318) also when it is a base's, in a member of the derived class, and
// when it is reached through an object, a pointer or a qualified name;
// called, through parentheses too, or a static one, it is taken.
class Base {
 public:
  void report() {}
  static void tally() {}
};
class Derived : public Base {
 public:
  Derived() { ( report ) ; }            // expect T318
  void bare() { report ; }              // expect T318
  void comma() { int x = (report, 1); } // expect T318
  void through() { this->report; }      // expect T318
  void qualified() { Base::report; }    // expect T318
  void called() { (report)(); this->report(); Base::report(); tally; (tally); }
  void (Base::*pointer())() { return &Base::report; }
};
void byObject(Base &b) { b.report; }    // expect T318
void byPointer(Base *b) { b->report; }  // expect T318
void calls(Base *b, Base &r) { (b->report)(); (*b).report(); (r.report)(); }
