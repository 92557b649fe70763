// Literals converted element by element, each kind and type several times:
// a repeated conversion gives the same folded literal and types as its
// first, zeros keep their null-constant form between them, and literals of
// another kind, type or target convert on their own.
unsigned char bytes[] = {1, 2, 0, 300, 'a', 'b', 3, 0, 70000, 80000}; // expect T110
signed char signs[4] = {'x', 5, 'y', 6};
long longs[] = {1, 2L, 3, 4L};
bool flags[] = {1, 2, 0};
int f(int v) {
  short s = 4;
  s = 5;
  return v * 3 + 3 + 'c' + 'c';
}
