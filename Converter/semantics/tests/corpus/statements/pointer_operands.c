// Pointers compare when one converts to the other's type, and a pointer to
// a function is no array element: it is not subtracted. Null constants,
// pointers to void, arrays, string literals and derived-to-base pointers
// compare as they are.
struct Base { int x; };
struct Derived : Base { int y; };
int twice(int v) { return v * 2; }

int f(int *p, char *q, const int *cp, void *v, int a[3], Base *b, Derived *d, const char *s) {
  int (*fn)(int) = twice;
  int (*other)(int) = twice;
  int r = 0;
  r += p == q;                  // expect T309
  r += fn - other;              // expect T240
  r += fn + 1 != 0;             // expect T240
  r += p == cp;
  r += v == p;
  r += a == p;
  r += b == d;
  r += p != 0;
  r += s == "text";
  r += fn == 0;
  r += fn == other;
  r += a < p;
  return r;
}

int main() { return 0; }
