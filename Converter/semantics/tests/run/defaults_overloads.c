// Default arguments, also through a later declaration and with a
// non-constant default; overloads over types where the choice is the
// same on every int width (char, int, double, pointers, const pointers).
extern "C" int printf(const char *, ...);

int base = 7;
int next() { return ++base; }

int box(int width, int height = 2, int depth = 3) { return width * height * depth; }
int offset(int value, int by = next()) { return value + by; }
int late(int a, int b);
int late(int a, int b = 100);
int late(int a, int b) { return a - b; }

const char *kind(int) { return "int"; }
const char *kind(char) { return "char"; }
const char *kind(double) { return "double"; }
const char *kind(const char *) { return "string"; }
const char *kind(void *) { return "pointer"; }
const char *kind(int, int) { return "pair"; }

int describe(const char *label, int value = 0) {
  printf("%s=%d\n", label, value);
  return value;
}

int main() {
  printf("box %d %d %d\n", box(1), box(1, 4), box(1, 4, 5));
  printf("offset %d\n", offset(1));
  printf("offset %d\n", offset(1));
  printf("offset %d %d\n", offset(1, 1), base);
  printf("late %d %d\n", late(1), late(1, 2));
  int i = 1;
  char c = 'x';
  double d = 2.5;
  int array[2];
  printf("%s %s %s %s\n", kind(i), kind(c), kind(d), kind("text"));
  printf("%s %s %s\n", kind(array), kind(3, 4), kind('q'));
  describe("none");
  describe("some", describe("inner", 5) + 1);
  return 0;
}
