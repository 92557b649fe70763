// A filter stage whose scalar members are value-initialised by empty
// parentheses in the constructor's mem-initializer list: `add()` gives an
// int zero, a pointer a null pointer, a char, a bool and an enumeration
// their zero, beside members given values; the stage then runs.
extern "C" int printf(const char *, ...);

enum Mode { Idle, Filtering };

class Stage {
 public:
  Stage() : add(), last(), hits(), seen(), mode(), scale(3), next() {}
  Stage(int s) : add(), last(), hits(), seen(), mode(), scale(s), next(this) {}
  int step(int sample) {
    add += sample * scale;
    last = (char)sample;
    ++hits;
    seen = true;
    mode = Filtering;
    return add;
  }
  int add;
  char last;
  unsigned hits;
  bool seen;
  Mode mode;
  int scale;
  Stage *next;
};

int main() {
  Stage idle;
  printf("idle %d %d %u %d %d %d %d\n", idle.add, (int)idle.last, idle.hits, (int)idle.seen, (int)idle.mode,
         idle.scale, idle.next == 0);
  Stage busy(2);
  busy.step(4);
  busy.step(5);
  printf("busy %d %d %u %d %d %d %d\n", busy.add, (int)busy.last, busy.hits, (int)busy.seen, (int)busy.mode,
         busy.scale, busy.next == &busy);
  return idle.add;
}
