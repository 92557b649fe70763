// A class argument passed by value is copied by the caller: its copy
// constructor must be reachable from the call on an object of the
// parameter's class. A derived class reaches a protected copy constructor
// only on its own base part, so neither its members nor its generated
// assignment may copy a base by value; the class itself and its friends may.
class Counted {
  friend void lend(Counted &c);
public:
  Counted(int v) : value(v) {}
  int value;
  static void take(Counted c) {}
  void put(Counted c) { value = c.value; }
  void again(Counted &c) { put(c); take(c); }
protected:
  Counted(const Counted &o) : value(o.value) {}
  Counted &operator=(const Counted o) { value = o.value; return *this; }
};
void take2(Counted c) {}
void lend(Counted &c) { take2(c); }
class Derived : public Counted {
public:
  Derived(int v) : Counted(v) {}
  void byBase(Counted &c) { take2(c); }   // expect T202
  void byOwn(Derived &d) { take2(d); }    // expect T202
  void made() { take2(Counted(3)); }      // expect T202
  void member(Derived &d) { put(d); }     // expect T202
};
void outside(Counted &c) { take2(c); }    // expect T202
void converted() { take2(3); }            // expect T202
void statically(Counted &c) { Counted::take(c); } // expect T202
void assigned(Derived &a, Derived &b) {
  b = a;                                  // expect T202
}
