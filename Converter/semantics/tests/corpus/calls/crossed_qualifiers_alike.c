// A binding to a const type and one to a volatile type of the same
// argument are alike: with nothing else to choose by, the call is
// ambiguous (208); another position chooses where it can.
int pick(const int &) { return 1; }
int pick(volatile int &) { return 2; }
int point(const int *) { return 1; }
int point(volatile int *) { return 2; }
int two(int &, const int &) { return 1; }
int two(const int &, volatile int &) { return 2; }
int main() {
  int x = 1;
  int r = pick(x);  // expect T208
  r += point(&x);  // expect T208
  return r + two(x, x);
}
