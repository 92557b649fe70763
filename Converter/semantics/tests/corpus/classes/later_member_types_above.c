// A member declaration above a member type's own declaration does not see
// it (only member bodies and default arguments do): each use is refused on
// its line, also a parameter's type after a default argument, and a class
// named above its own definition as a qualifier.
class Result {
  Count limit() const;   // expect error
  typedef int Count;
};
class Parameter {
  void set(Count c);   // expect error
  typedef int Count;
};
class Member {
  Part *first;   // expect error
  struct Part { int n; };
};
class Nested {
  struct Inner { Count n; };   // expect error
  typedef int Count;
};
class AfterDefault {
  void set(int k = sizeof(Count), Count c = 1);   // expect error
  typedef int Count;
};
struct Early {
  int f() { return Later::Inner::k; }   // expect error
};
struct Later { struct Inner { static const int k = 1; }; };
