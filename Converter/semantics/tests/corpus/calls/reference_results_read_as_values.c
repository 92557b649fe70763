// Reading the int a conversion function's int & designates is no
// conversion: a Reg given to m(int &) and m(int) reaches both alike, and
// one of a class with operator int &() and operator int () reaches an int
// by either (ambiguous, as g++ says). A long parameter takes the value of
// either with a further conversion, and loses.
struct Reg {
  int held;
  operator int &() { return held; }
};
struct Both {
  int held;
  operator int &() { return held; }
  operator int() { return held + 1; }
};
int m(int &r) { return r; }
int m(int v) { return v + 1; }
int n(int &r) { return r; }
int n(long v) { return (int)v; }
int g(int v) { return v; }

int main() {
  Reg reg;
  Both both;
  int r = m(reg);         // expect T208
  r += g(both);           // expect T208
  r += n(reg);
  return r;
}
