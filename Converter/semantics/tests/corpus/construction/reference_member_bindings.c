// A reference member that is not to const takes neither a const object nor
// a temporary in its constructor's initializer; a reference to const takes
// both, and a plain reference takes a plain object.
struct Range {
  int &lo;
  int &hi;
  Range(const int &l, int &h) : lo(l), hi(h) {} // expect T310
};
struct Temporary {
  int &r;
  Temporary() : r(5) {}                          // expect T253
};
const int Limit = 9;
struct Fixed {
  int &r;
  Fixed() : r(Limit) {}                          // expect T310
};
struct Kept {
  int &r;
  const int &k;
  const int &l;
  Kept(int &v) : r(v), k(3), l(Limit) {}
};
