// A motor driver whose modes are enumeration values held const: a const
// default, a const reference handed on by value, a cast to the const
// enumeration and the elements of a const table of modes, each passed by
// value; an overload on the enumeration is still chosen over one on int.
extern "C" int printf(const char *, ...);

enum Mode { Off, Slow, Fast, Brake };

static int pwmFor(Mode m) {
  switch (m) {
    case Slow: return 40;
    case Fast: return 90;
    case Brake: return -1;
    default: return 0;
  }
}

static int describe(Mode m) { return 100 + (int)m; }
static int describe(int level) { return 200 + level; }

class Motor {
 public:
  Motor(Mode start) : mode(start), duty(pwmFor(start)) {}
  void set(const Mode &m) { mode = m; duty = pwmFor(m); }
  int dutyCycle() const { return duty; }
  Mode current() const { return mode; }
 private:
  Mode mode;
  int duty;
};

static const Mode sequence[] = { Slow, Fast, Brake, Off };
const Mode defaultMode = Slow;

static int forward(const Mode &m) { return pwmFor(m); }

int main() {
  Motor motor(defaultMode);
  printf("start %d %d\n", (int)motor.current(), motor.dutyCycle());
  printf("default %d forwarded %d cast %d\n", pwmFor(defaultMode), forward(Fast),
         pwmFor((const Mode)Brake));
  int total = 0;
  for (int i = 0; i < 4; ++i) {
    motor.set(sequence[i]);
    total += pwmFor(sequence[i]);
    printf("step %d mode %d duty %d\n", i, (int)motor.current(), motor.dutyCycle());
  }
  const Mode held = motor.current();
  printf("total %d describe %d %d %d\n", total, describe(held), describe(defaultMode), describe(3));
  return 0;
}
