// Functions declared before they are defined in the forms the parameter
// scope and the storage classes must get right: an inline prototype and
// its inline definition, a plain prototype and an inline definition, a
// prototype behind an inline definition, and functions returning function
// pointers that use their own parameters (declared first, then defined).
// expect exit 5
extern "C" int printf(const char *, ...);

inline int twice(int);
inline int twice(int a) { return a + a; }

int thrice(int);
inline int thrice(int a) { return 3 * a; }

inline int negate(int a) { return -a; }
int negate(int);

int addOne(int x) { return x + 1; }
int addTwo(int x) { return x + 2; }

int (*pick(int k))(int) { return k ? addOne : addTwo; }

int (*choose(int k, int (*other)(int)))(int);
int (*choose(int k, int (*other)(int)))(int) {
  if (k > 1) return other;
  return pick(k);
}

int main() {
  printf("%d %d %d\n", twice(4), thrice(5), negate(6));
  printf("%d %d\n", pick(1)(10), pick(0)(10));
  printf("%d %d %d\n", choose(0, twice)(7), choose(1, twice)(7), choose(2, thrice)(7));
  return pick(0)(3);
}
