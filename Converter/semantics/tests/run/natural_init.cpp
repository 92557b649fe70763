// Declarations initialised where they stand, from names: copies, direct
// initialisation, constants used by value, pointers, and a local static
// that takes its first value once.
int base = 4;
const int limit = 12;
const int braced = {3};
int main() {
  int x = base;
  int k(x);
  int y = limit + braced;
  int local = {2};
  int z = local * y;
  int *p = &z;
  int w(*p + k);
  int sum = 0;
  for (int i = 1; i <= 3; i++) {
    static int first = i * 10;
    int each(i);
    sum += first + each;
  }
  return (x + k + y + z + w + sum) & 255;
}
