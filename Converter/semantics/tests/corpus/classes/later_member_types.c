// Member types declared below their use: a member function's body and
// its constructor's initializers see them. The names a typedef's
// declarator holds besides its own (parameter names, a member pointer's
// class), a friend class and the tag of an elaborated typedef are no types
// of the class: members of those names stay usable in bodies.
class Gauge {
public:
  int read() const { Count c = 2; Fn f = 0; Level l = High; Part p; p.n = c; return p.n + x + y + Helper + Tag + (f == 0) + l; }
  Gauge() : x(Count(1)), y(sizeof(Part)) {}
  typedef int Count;
  typedef int (*Fn)(int x, int y);
  typedef int Gauge::*Field;
  typedef struct Tag Name;
  enum Level { Low, High };
  struct Part { int n; };
  friend class Helper;
  int x, y, Helper, Tag;
};
