// The object a user conversion makes is a temporary, whether the argument
// was an lvalue or not: a reference that is not to const never takes it
// (253), through a converting constructor or a conversion function that
// returns a value; a conversion function returning a reference gives an
// lvalue, and a reference to const takes either.
struct Sample {
  Sample(int raw) : value(raw * 2) {}
  int value;
};
struct Source {
  Sample held;
  Source() : held(1) {}
  operator Sample() const { return held; }
};
struct Holder {
  Sample held;
  Holder() : held(2) {}
  operator Sample &() { return held; }
};
static int scaled(Sample &s) { return s.value; }
static int viewed(const Sample &s) { return s.value; }
int use(int plain, Source src, Holder h) {
  volatile int adc = 7;
  const int limit = 4;
  int r = scaled(plain);   // expect T253
  r += scaled(adc);        // expect T253
  r += scaled(limit);      // expect T253
  r += scaled(src);        // expect T253
  r += scaled(h);
  r += viewed(plain) + viewed(adc) + viewed(src) + viewed(h);
  return r;
}
