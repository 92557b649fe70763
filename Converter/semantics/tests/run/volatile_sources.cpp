// A volatile or const register value becomes a class object through a
// constructor taking its value: passed to a reference to const of the
// class, made directly and by a cast. Each reads the register once.
// sdcc cannot build: class objects returned by value ("Function cannot
// return aggregate"), as a converting constructor's temporary is made.
extern "C" int printf(const char *, ...);

struct Sample {
  Sample(int raw) : value(raw * 2) {}
  int value;
};

static int scaled(const Sample &s) { return s.value; }

int main() {
  volatile int adc = 7;
  const volatile int status = 9;
  const int limit = 4;
  printf("%d %d %d\n", scaled(adc), scaled(status), scaled(limit));
  Sample direct(adc);
  Sample cast = Sample(status);
  adc = 11;
  printf("%d %d %d\n", direct.value, cast.value, scaled(adc));
  return 0;
}
