// A member declaration above a member type's own declaration does not see
// it (only member bodies do): each use is refused on its line.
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
