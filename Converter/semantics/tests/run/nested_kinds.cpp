// A timer unit with nested enums and typedefs used from outside as
// Timer::Mode and Timer::Ticks and, unqualified, in the parameters of
// members defined outside the class, a friend function and a friend class
// reading its private state, and a nested class holding a nested enum.
extern "C" int printf(const char *, ...);

class Timer {
 public:
  enum Mode { ONE_SHOT = 1, PERIODIC = 2, CAPTURE = 4 };
  typedef unsigned int Ticks;
  class Event {
   public:
    enum Edge { RISING, FALLING };
    Event(Edge e, Ticks at) : edge(e), at(at) { printf("Event(%d,%u)\n", edge, at); }
    ~Event() { printf("~Event(%u)\n", at); }
    Edge edge;
    Ticks at;
  };
  Timer(Mode m, Ticks reload);
  ~Timer() { printf("~Timer(%d)\n", mode); }
  Ticks tick(Ticks n);
  friend Ticks remaining(const Timer &t);
  friend class Inspector;
 private:
  Mode mode;
  Ticks reload;
  Ticks now;
};

Timer::Timer(Mode m, Ticks reload) : mode(m), reload(reload), now(0) { printf("Timer(%d,%u)\n", mode, reload); }

Timer::Ticks Timer::tick(Ticks n) {
  now += n;
  if (now >= reload) {
    switch (mode) {
      case PERIODIC: now -= reload; break;
      case ONE_SHOT: now = reload; break;
      default: break;
    }
  }
  return now;
}

Timer::Ticks remaining(const Timer &t) { return t.reload - t.now; }

class Inspector {
 public:
  static Timer::Mode modeOf(const Timer &t) { return t.mode; }
  Timer::Ticks peek(const Timer &t) const { return t.now; }
};

int main() {
  Timer::Mode m = Timer::PERIODIC;
  Timer a(m, 100);
  Timer b(Timer::ONE_SHOT, 50);
  Timer::Ticks t = a.tick(70);
  printf("a %u rem %u\n", t, remaining(a));
  t = a.tick(70);
  printf("a %u rem %u\n", t, remaining(a));
  b.tick(80);
  Inspector in;
  printf("b now %u mode %d rem %u\n", in.peek(b), Inspector::modeOf(b), remaining(b));
  Timer::Event e(Timer::Event::FALLING, t);
  Timer::Event::Edge edge = e.edge;
  int flags = Timer::ONE_SHOT | Timer::CAPTURE;
  printf("edge %d flags %d\n", edge, flags);
  return Inspector::modeOf(a) == Timer::PERIODIC ? 0 : 1;
}
