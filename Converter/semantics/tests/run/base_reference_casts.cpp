// Explicit casts of derived objects to references of their bases, over one
// level and two: a member call, a virtual call, a data member written
// through the cast, a reference initialised by one and an argument given
// one. Each designates the object's base part.
extern "C" int printf(const char *, ...);

struct Port {
  int level;
  Port() : level(1) {}
  int read() const { return level; }
  virtual int kind() const { return 0; }
};
struct TimedPort : Port {
  int ticks;
  TimedPort() : ticks(4) { level = 2; }
  int read() const { return level * 10 + ticks; }
  int kind() const { return 1; }
};
struct WatchedPort : TimedPort {
  int alarms;
  WatchedPort() : alarms(9) { level = 3; }
  int kind() const { return 2; }
};

int describe(const Port &port) { return port.read() * 10 + port.kind(); }

int main() {
  TimedPort timed;
  WatchedPort watched;
  printf("reads %d %d %d\n", ((const Port &)timed).read(), ((Port &)timed).read(), timed.read());
  printf("kinds %d %d\n", ((const Port &)timed).kind(), ((Port &)watched).kind());
  ((Port &)watched).level = 5;
  ((TimedPort &)watched).ticks = 6;
  printf("watched %d %d %d\n", watched.level, watched.ticks, ((const TimedPort &)watched).read());
  Port &base = (Port &)watched;
  base.level = 7;
  const Port &shown = (const Port &)timed;
  printf("bound %d %d %d\n", watched.read(), shown.read(), base.kind());
  printf("described %d %d\n", describe((const Port &)watched), describe((Port &)timed));
  TimedPort *pointer = &watched;
  printf("through %d\n", ((Port &)*pointer).read());
  return 0;
}
