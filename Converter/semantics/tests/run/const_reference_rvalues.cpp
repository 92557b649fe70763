// References to const bound to scalar rvalues: a sum, a negation, a
// postfix step, a product passed to a `const int &` parameter, a file-scope
// reference; each is held in a temporary of its own, set where the value
// stands (after a comma's left operand, only when `&&` takes its right). An rvalue argument chooses the `const int &`
// overload over the `int &` one, an lvalue the `int &` one.
extern "C" int printf(const char *, ...);

struct Gauge {
  int offset;
  Gauge() : offset(3) {}
  int corrected(const int &raw) const { return raw - offset; }
};

int baseLimit = 21;
const int &doubledLimit = baseLimit * 2;

int clampTo(const int &limit, int value) { return value > limit ? limit : value; }
int channel(int &slot) { slot += 10; return 1; }
int channel(const int &value) { return 2 + value; }

int main() {
  int low = 12, high = 30;
  const int &span = high - low;
  const int &flipped = -low;
  const int &before = low++;
  const long &wide = high * 1000L;
  printf("span %d flipped %d before %d low %d wide %ld\n", span, flipped, before, low, wide);
  Gauge gauge;
  printf("corrected %d %d\n", gauge.corrected(high + 2), gauge.corrected(low));
  printf("clamped %d %d\n", clampTo(high / 2, 20), clampTo(span * 2, 20));
  int slot = 5;
  int first = channel(slot);
  int second = channel(slot + 1);
  printf("picks %d %d %d slot %d\n", first, second, channel(7), slot);
  int steps = (channel(slot), channel(slot + 1));
  printf("sequenced %d slot %d\n", steps, slot);
  int *missing = 0;
  int guarded = missing != 0 && clampTo(*missing + 1, 5) > 0;
  printf("guarded %d limit %d\n", guarded, clampTo(doubledLimit - 2, 50));
  return 0;
}
