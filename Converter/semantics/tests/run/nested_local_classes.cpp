// Nested classes (one with a static member and a member function that
// returns it by value, one declared in the class and defined outside it,
// a private one used for an array member) and local classes (derived from
// a global interface and kept in local statics, one with a nested class
// of its own).
// sdcc cannot build: a member function returns a class object by value
// ("Function cannot return aggregate")
extern "C" int printf(const char *, ...);

class Timer {
 public:
  class Tick {
   public:
    Tick(int v) : value(v) { ++made; }
    ~Tick() { printf("~Tick %d\n", value); }
    int value;
    static int made;
    Tick next() const { return Tick(value + 1); }
  };
  struct Config;
  Timer(int period);
  int fire();
 private:
  struct Slot {
    int due;
    int fired;
  };
  Slot slots[2];
  int now;
  Config *config;
};

struct Timer::Config {
  int period;
  Config(int p) : period(p) {}
};

int Timer::Tick::made = 0;

static Timer::Config sharedConfig(3);

Timer::Timer(int period) : now(0), config(&sharedConfig) {
  sharedConfig.period = period;
  for (int i = 0; i < 2; ++i) { slots[i].due = period * (i + 1); slots[i].fired = 0; }
}

int Timer::fire() {
  ++now;
  int n = 0;
  for (int i = 0; i < 2; ++i) {
    if (slots[i].due == now) { slots[i].fired++; slots[i].due += config->period; ++n; }
  }
  return n;
}

class Action {
 public:
  virtual ~Action() {}
  virtual int run(int x) = 0;
};

static Action &pick(int which) {
  struct Doubler : public Action {
    int run(int x) { return x * 2; }
  };
  struct Adder : public Action {
    int add;
    Adder() : add(5) { printf("Adder()\n"); }
    ~Adder() { printf("~Adder\n"); }
    int run(int x) { return x + add; }
  };
  static Doubler d;
  static Adder a;
  if (which) return a;
  return d;
}

static int localSum(int n) {
  struct Acc {
    int total;
    Acc() : total(0) {}
    void add(int v) { total += v; }
    struct Part { int w; };
  };
  Acc acc;
  Acc::Part p;
  p.w = 2;
  for (int i = 0; i < n; ++i) acc.add(i * p.w);
  return acc.total;
}

int main() {
  Timer t(2);
  int fired = 0;
  for (int i = 0; i < 9; ++i) fired += t.fire();
  printf("fired %d\n", fired);
  {
    Timer::Tick a(1);
    Timer::Tick b = a.next();
    printf("ticks %d %d made %d\n", a.value, b.value, Timer::Tick::made);
  }
  printf("%d %d\n", pick(0).run(4), pick(1).run(4));
  printf("sum %d\n", localSum(5));
  return 0;
}
