// Member functions whose results are pointers to members of another class
// (data and function members, virtual and not) or pointers to functions,
// declared in the class and defined inside and outside it, static and not;
// a member-function pointer that a call gives is computed once per use.
// sdcc cannot build: member-pointer records are returned by value
// ("Function cannot return aggregate")
extern "C" int printf(const char *, ...);

struct Motor {
  int speed;
  int torque;
  Motor() : speed(30), torque(4) {}
  virtual ~Motor() {}
  int power() { return speed * torque; }
  virtual int rating() { return 1; }
};

struct Turbo : Motor {
  int rating() { return 2; }
};

int idle() { return 0; }
int full() { return 100; }

int asked = 0;

struct Panel {
  int selected;
  Panel() : selected(0) {}
  int (Motor::*action(int k))() {
    ++asked;
    return k ? &Motor::rating : &Motor::power;
  }
  int Motor::*field(int k);
  int (*level(int k))() { return k ? full : idle; }
  static int (Motor::*fallback())();
  int (Motor::*current() const)() { return selected ? &Motor::rating : &Motor::power; }
};

int Motor::*Panel::field(int k) { return k ? &Motor::torque : &Motor::speed; }

int (Motor::*Panel::fallback())() {
  ++asked;
  return &Motor::rating;
}

int main() {
  Panel panel;
  Motor m;
  Turbo t;
  int (Motor::*act)() = panel.action(0);
  printf("actions %d %d %d\n", (m.*act)(), (m.*panel.action(1))(), (t.*panel.action(1))());
  Motor *p = &t;
  printf("through pointer %d %d\n", (p->*panel.action(0))(), (p->*Panel::fallback())());
  printf("asked %d\n", asked);
  int Motor::*f = panel.field(1);
  printf("fields %d %d\n", m.*f, t.*panel.field(0));
  printf("levels %d %d\n", panel.level(0)(), panel.level(1)());
  panel.selected = 1;
  printf("current %d\n", (t.*panel.current())());
  return 0;
}
