// A typedef of a class qualifies the definitions of its members, the
// constructor and destructor too, but names neither of them itself: the
// constructor is Alias::Outer, not Alias::Alias (317), and the destructor
// is ~Outer, not ~Alias (215), though a call may name it either way.
class Outer {
public:
  int m;
  Outer();
  Outer(int v);
  ~Outer();
};
typedef Outer Alias;
Alias::Outer() : m(0) {}
Alias::Alias(int v) : m(v) {}  // expect T317
Outer::~Alias() {}  // expect T215
int use() {
  Alias a;
  a.~Alias();
  return a.m;
}
