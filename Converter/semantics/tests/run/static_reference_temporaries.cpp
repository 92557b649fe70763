// A local static reference to const bound to a value that has no object (a
// product, a constant, a converted char) keeps the temporary it is bound to
// for the rest of the run: the temporary is static as the reference is, so
// a later call reads the first call's value though other calls have used
// the stack in between.
extern "C" int printf(const char *, ...);

int scale = 4;
char letter = 'A';

int limit() {
  static const int &computed = scale * 3;
  static const int &fixed = 7;
  static const int &widened = letter;
  return computed * 100 + fixed * 10 + (widened - 'A');
}

int churn(int seed) {
  volatile int noise[64];
  for (int i = 0; i < 64; ++i) noise[i] = seed + i;
  return noise[seed % 64];
}

int main() {
  printf("first %d\n", limit());
  scale = 9;
  letter = 'C';
  printf("churn %d\n", churn(1000));
  printf("again %d\n", limit());
  return 0;
}
