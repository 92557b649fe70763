// A const object converts only through a conversion function whose object
// is const (a mutation run found a plain one called on it): a cast, an
// initialisation and an argument of a const object through `operator int()`
// are refused, through `operator long() const` taken; a plain object takes
// either.
class Code {
 public:
  Code(int v) : v(v) {}
  operator int() { return v; }
  int v;
};
class Level {
 public:
  Level(int v) : v(v) {}
  operator long() const { return v; }
  int v;
};
int take(int n) { return n; }
int main() {
  const Code fixed(1);
  Code plain(2);
  const Level level(3);
  int a = (int)fixed;            // expect T302
  int b = fixed;                 // expect T302
  int c = take(fixed);           // expect T208
  int d = (int)plain + plain;
  long e = level;
  long f = (long)level + take(level);
  return a + b + c + d + (int)e + (int)f;
}
