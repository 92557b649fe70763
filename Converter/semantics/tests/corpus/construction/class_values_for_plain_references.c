// A class value among a constructor's arguments is a temporary: a
// reference that is not to const takes it no more in a declaration's
// construction than in a call; a named object, a reference to const and a
// value parameter take it.
struct Config {
  Config(int r) : rate(r) {}
  Config(const Config &o) : rate(o.rate) {}
  ~Config() {}
  int rate;
};
struct Clock {
  Clock(Config &c, int s) : hz(c.rate * s) {}
  int hz;
  static Clock system;
};
struct Meter {
  Meter(const Config &c, int s) : hz(c.rate * s) {}
  Meter(int s, Config c) : hz(c.rate * s) {}
  int hz;
};
Config shared(3);
Clock Clock::system(Config(12), 4);  // expect T253
Clock global(Config(13), 4);  // expect T253
Clock named(shared, 4);
Meter kept(Config(14), 4);
Meter copied(2, Config(15));
int f() {
  Clock local(Config(16), 4);  // expect T253
  Meter fine(Config(17), 5);
  return local.hz + fine.hz;
}
