// A settings table over data-member pointers: a const table of member
// pointers with names, reads and writes through them, a member-function
// pointer table of derived overrides, and static member function pointers.
extern "C" int printf(const char *format, ...);

struct Config {
  int baud;
  int parity;
  int stop;
};

struct Field {
  const char *name;
  int Config::*member;
};

const Field fields[3] = {
  { "baud", &Config::baud },
  { "parity", &Config::parity },
  { "stop", &Config::stop },
};

class Mode {
public:
  virtual ~Mode() {}
  virtual int enter() { return 1; }
  virtual int leave() { return 2; }
  static int idle() { return 0; }
};

class Fast : public Mode {
public:
  int enter() { return 10; }
};

typedef int (Mode::*Step)();
typedef int (*Plain)();

int apply(Config &c, const char *name, int v) {
  for (int i = 0; i < 3; ++i) {
    const char *a = fields[i].name;
    const char *b = name;
    while (*a && *a == *b) { ++a; ++b; }
    if (*a == *b) {
      int old = c.*fields[i].member;
      c.*fields[i].member = v;
      return old;
    }
  }
  return -1;
}

int main() {
  Config c = { 9600, 0, 1 };
  printf("%d %d %d\n", apply(c, "parity", 2), apply(c, "stop", 2), apply(c, "none", 5));
  for (int i = 0; i < 3; ++i) printf("%s=%d ", fields[i].name, c.*fields[i].member);
  printf("\n");
  Step steps[2] = { &Mode::enter, &Mode::leave };
  Fast f;
  Mode plain;
  Mode *modes[2] = { &plain, &f };
  for (int m = 0; m < 2; ++m)
    for (int s = 0; s < 2; ++s) printf("%d ", (modes[m]->*steps[s])());
  Plain p = &Mode::idle;
  printf("%d %d\n", p(), steps[0] == &Mode::enter);
  return 0;
}
