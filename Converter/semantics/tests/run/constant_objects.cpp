// Constant objects a firmware table is made of: a constant structure
// initialised by a brace list stays the object it names (its address, an
// operator's operand, a copy), and a constructor's reference parameters
// bind named constants themselves, so reference members that keep them
// still point at them after the constructor returned.
extern "C" int printf(const char *, ...);

const int kLow = 10, kHigh = 20;

struct Range {
  const int &lo;
  const int &hi;
  Range(const int &l, const int &h) : lo(l), hi(h) {}
  bool has(int v) const { return v >= lo && v <= hi; }
  bool boundsAreTheConstants() const { return &lo == &kLow && &hi == &kHigh; }
};

struct Meter {
  int value;
  Meter &operator+=(const int &d) {
    value += d;
    return *this;
  }
  bool operator==(const Meter &o) const { return value == o.value; }
};

const Meter kZero = {0};
const Meter kScale[2] = {{1}, {10}};

int count(const int *first, const int *last, const int &v) {
  int n = 0;
  for (; first != last; ++first)
    if (*first == v) ++n;
  return n;
}

int isZero(const Meter &m) { return &m == &kZero; }

const int kValues[] = {10, 20, 10, 30};

int main() {
  Range r(kLow, kHigh);
  Meter m = {5};
  m += kLow;
  m += kHigh;
  const Meter &z = kZero;
  Meter copy = kZero;
  printf("%d %d %d %d\n", r.has(15), r.has(25), r.boundsAreTheConstants(), m.value);
  printf("%d %d %d %d\n", m == kZero, &z == &kZero, copy == kZero, count(kValues, kValues + 4, kLow));
  printf("%d %d %d\n", isZero(kZero), isZero(copy), kScale[1].value + (&kScale[0] == kScale));
  const Meter *scale = &kScale[1];
  printf("%d\n", scale->value);
  return 0;
}
