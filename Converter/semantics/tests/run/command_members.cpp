// A motor controller's command table: a static const member array of
// member-function pointers initialised by braces, called through an
// object and through a pointer; static member functions called through
// the class and through an object (whose expression is still evaluated);
// a static data member of class type.
extern "C" int printf(const char *, ...);

class Counter {
 public:
  Counter(int s) : value(s) { printf("Counter(%d)\n", value); }
  ~Counter() { printf("~Counter(%d)\n", value); }
  int bump() { return ++value; }
  int value;
};

class Motor {
 public:
  typedef int (Motor::*Command)();
  enum Mode { STOPPED, FORWARD, REVERSE };
  typedef int Value;
  Motor(int id) : id(id), speed(0), mode(STOPPED) {}
  int start() { mode = FORWARD; speed = 10; return log("start"); }
  int faster() { speed += 5; return log("faster"); }
  int reverse() { mode = REVERSE; return log("reverse"); }
  int stop() { mode = STOPPED; speed = 0; return log("stop"); }
  static const Command commands[4];
  static int count() { return commands_run.value; }
  static Value limit(Value v) { return v > 20 ? 20 : v; }
  static Counter commands_run;
  Mode state() const { return mode; }
  Value speedNow() const { return limit(speed); }
 private:
  int log(const char *what) {
    commands_run.bump();
    printf("motor %d %s speed %d mode %d\n", id, what, speed, mode);
    return speed;
  }
  int id;
  Value speed;
  Mode mode;
};

const Motor::Command Motor::commands[4] = { &Motor::start, &Motor::faster, &Motor::reverse, &Motor::stop };
Counter Motor::commands_run(100);

static int lookups = 0;
static Motor *lookup(Motor *m) { lookups++; return m; }

int main() {
  Motor left(1);
  Motor *right = new Motor(2);
  int i;
  for (i = 0; i < 4; i++) {
    int a = (left.*Motor::commands[i])();
    int b = (right->*Motor::commands[3 - i])();
    printf("step %d: %d %d\n", i, a, b);
  }
  Motor::Mode m = left.state();
  Motor::Value v = Motor::limit(35);
  printf("mode %d limit %d %d\n", m, v, left.limit(7));
  printf("count %d %d\n", Motor::count(), right->count());
  // The object of a static member call is still evaluated.
  Motor *walk = right;
  int limited = lookup(walk)->limit(50) + (walk++)->limit(3);
  printf("limited %d lookups %d moved %d\n", limited, lookups, walk != right);
  for (i = 0; i < 3; i++) (left.*left.commands[1])();
  printf("speed %d\n", left.speedNow());
  delete right;
  return m == Motor::STOPPED ? 0 : 2;
}
