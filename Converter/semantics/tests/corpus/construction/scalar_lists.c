// A functional cast to a scalar type takes one expression: a list of
// several is refused (381) also when a length or sign word alone names the
// type. One expression, a class built from a list and a cast of a
// parenthesised comma expression stay valid.
struct Point {
  int x, y;
  Point(int a, int b) : x(a), y(b) {}
};
int printf(const char *, ...);
int main() {
  long wide = 3;
  long(" %ld\n", wide);                       // expect T381
  long a = long(1, wide);                     // expect T381
  unsigned b = unsigned(wide, 2);             // expect T381
  short c = short(1, 2);                      // expect T381
  signed d = signed(1, 2);                    // expect T381
  char e = char(1, wide);                     // expect T381
  long f = long(wide);
  unsigned g = unsigned(wide);
  long h = (long)(1, wide);
  Point p = Point(1, 2);
  printf("%ld %u %ld %d\n", f, g, h, p.x);
  return (int)(a + b + c + d + e);
}
