// A local static reference to const bound to a value that has no object (a
// product, a constant, a converted char, a class value) keeps the temporary
// it is bound to for the rest of the run: the temporary is static as the
// reference is, so a later call reads the first call's value though other
// calls have used the stack in between, and a class temporary is made once
// and ended once, at the end of the program.
// sdcc cannot build: the class temporary is made by a function that
// returns it by value
extern "C" int printf(const char *, ...);

int scale = 4;
char letter = 'A';

int limit() {
  static const int &computed = scale * 3;
  static const int &fixed = 7;
  static const int &widened = letter;
  return computed * 100 + fixed * 10 + (widened - 'A');
}

struct Window {
  int low, high;
  Window(int l, int h) : low(l), high(h) { printf("window %d..%d\n", low, high); }
  ~Window() { printf("end window %d..%d\n", low, high); }
  int width() const { return high - low; }
};

int span() {
  static const Window &window = Window(scale, scale * 5);
  return window.width();
}

int churn(int seed) {
  volatile int noise[64];
  for (int i = 0; i < 64; ++i) noise[i] = seed + i;
  return noise[seed % 64];
}

int main() {
  printf("first %d\n", limit());
  printf("span %d\n", span());
  scale = 9;
  letter = 'C';
  printf("churn %d\n", churn(1000));
  printf("again %d\n", limit());
  printf("span again %d\n", span());
  return 0;
}
