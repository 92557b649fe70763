// Singletons of a firmware: classes whose constructors are private, each
// with its one static instance defined outside the class; the definition's
// initializer is in the class's scope, so it calls the private
// constructors (one with a temporary argument of another class), reads a
// private static constant and a private static function.
// sdcc cannot build: the temporary Config is returned by value ("Function
// cannot return aggregate")
extern "C" int printf(const char *, ...);

class Config {
 public:
  Config(int r) : rate(r) { printf("config %d\n", rate); }
  Config(const Config &o) : rate(o.rate) { printf("config copy %d\n", rate); }
  ~Config() { printf("config end %d\n", rate); }
  int rate;
};

class Stats {
 public:
  static Stats only;
  void hit() { ++hits; }
  int count() const { return hits; }
  ~Stats() { printf("stats end %d\n", hits); }
 private:
  Stats() : hits(base()) { printf("stats made\n"); }
  static int base() { return 10; }
  int hits;
};

class Clock {
 public:
  static Clock system;
  int rate() const { return hz; }
 private:
  Clock(const Config &c, int scale) : hz(c.rate * scale) { printf("clock %d\n", hz); }
  static int defaultScale;
  int hz;
};

int Clock::defaultScale = 4;
Stats Stats::only;
Clock Clock::system(Config(12), defaultScale);

int main() {
  Stats::only.hit();
  Stats::only.hit();
  printf("hits %d clock %d\n", Stats::only.count(), Clock::system.rate());
  return 0;
}
