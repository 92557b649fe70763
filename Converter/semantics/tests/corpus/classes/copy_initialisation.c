// Copy initialisation takes only converting constructors: an explicit
// constructor that matches the value better is passed over for a converting
// one; where no converting constructor takes the value, the explicit one
// is refused. Direct initialisation may use the explicit one.
struct E {
  int v;
  explicit E(int x) : v(x) {}
  E(long x) : v((int)x) {}
};
struct Only {
  int v;
  explicit Only(int x) : v(x) {}
};
E fileCopy = 1;
E fileDirect(1);
Only refused = 1;   // expect T404
int use() {
  E local = 'x';
  static E kept = 2;
  E direct(3);
  Only alsoRefused = 4;   // expect T404
  return local.v + kept.v + direct.v;
}
