// A state machine whose handlers are private member functions in a static
// constant table of member-function pointers, called through this,
// through another object's pointer, compared, and copied out of the table.
extern "C" int printf(const char *, ...);

class Machine {
 public:
  typedef int (Machine::*Handler)(int);
  enum { Idle, Run, Stop, Count };
  Machine() : state(Idle), ticks(0) {}
  int step(int arg) {
    int r = (this->*table[state])(arg);
    printf("state %d arg %d -> %d ticks %d\n", state, arg, r, ticks);
    return r;
  }
  int dispatchVia(Machine *m, int which, int arg) { return (m->*table[which])(arg); }
  static const Handler table[Count];
  static int created;
 private:
  int idle(int a) { if (a > 0) state = Run; return 0; }
  int run(int a) { ticks += a; if (ticks > 10) state = Stop; return ticks; }
  int stop(int a) { state = Idle; ticks = 0; return -a; }
  int state;
  int ticks;
};

const Machine::Handler Machine::table[Machine::Count] = { &Machine::idle, &Machine::run, &Machine::stop };
int Machine::created = 0;

int main() {
  Machine m;
  int inputs[] = { 0, 1, 4, 5, 3, 2, 7 };
  for (int i = 0; i < 7; ++i) m.step(inputs[i]);
  Machine other;
  printf("via %d\n", m.dispatchVia(&other, Machine::Run, 12));
  Machine::Handler h = Machine::table[2];
  printf("same %d diff %d\n", (int)(h == Machine::table[Machine::Stop]), (int)(h != Machine::table[0]));
  printf("stop %d\n", (other.*h)(9));
  Machine *p = &other;
  printf("run %d\n", (p->*Machine::table[1])(1));
  return 0;
}
