// Construction expressions: T() and T(a, b) are construction calls of the
// constructor's expression form, T(x) a cast; a local array of class
// objects ends in one array call over all its elements; a break out of a
// block ends its two objects first; a local static is ended only when its
// once flag shows it was made.
struct Pair {
  int a;
  int b;
  Pair() : a(0), b(0) {}
  Pair(int x, int y) : a(x), b(y) {}
  Pair(int x) : a(x), b(x) {}
  ~Pair() {}
};
void shapes(int v) {
  Pair made = Pair();
  Pair two = Pair(v, 2);
  Pair cast = Pair(v);
  Pair grid[2][3];
  while (v > 0) {
    Pair first(1);
    Pair second(2);
    if (v == 3) break;
    v--;
  }
  static Pair kept(4);
}
