// A class value among a constructor's arguments is a temporary: the
// constructor that takes it by a reference to const is chosen over one
// that takes a plain reference, for a static object, a global and a local
// alike, while a named object goes to the plain reference.
// sdcc cannot build: the temporary Config is returned by value ("Function
// cannot return aggregate")
extern "C" int printf(const char *, ...);

struct Config {
  Config(int r) : rate(r) {}
  Config(const Config &o) : rate(o.rate) {}
  ~Config() {}
  int rate;
};

struct Clock {
  Clock(Config &c, int s) : hz(c.rate * s) { printf("plain %d\n", hz); }
  Clock(const Config &c, long s) : hz(c.rate * (int)s) { printf("const %d\n", hz); }
  int hz;
  static Clock system;
};

Config shared(3);
Clock Clock::system(Config(12), 4);
Clock named(shared, 4);

int main() {
  Clock local(Config(5), 2);
  Clock other(shared, 1);
  printf("%d %d %d %d\n", Clock::system.hz, named.hz, local.hz, other.hz);
  return 0;
}
