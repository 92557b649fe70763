// Static data members of the class's own type: a table of channels and a
// default channel that the class declares for itself, brace-initialised,
// and a pool of slots with a constructor filled from constructor calls.
// sdcc cannot build: the constructor calls of the pool's brace list
// return their object by value ("Function cannot return aggregate")
extern "C" int printf(const char *, ...);

struct Channel {
  int number;
  int gain;
  static Channel table[3];
  static Channel fallback;
  static const Channel *find(int number) {
    for (int i = 0; i < 3; ++i)
      if (table[i].number == number) return &table[i];
    return &fallback;
  }
};

Channel Channel::table[3] = { { 1, 10 }, { 4, 20 }, { 9, 30 } };
Channel Channel::fallback = { 0, 1 };

class Slot {
 public:
  Slot(int i = 0) : id(i), used(0) {}
  int id;
  int used;
  static Slot pool[3];
  static Slot *take() {
    for (int i = 0; i < 3; ++i)
      if (!pool[i].used) {
        pool[i].used = 1;
        return &pool[i];
      }
    return 0;
  }
};

Slot Slot::pool[3] = { Slot(11), Slot(12), Slot(13) };

int main() {
  printf("gain %d %d %d\n", Channel::find(4)->gain, Channel::find(9)->gain, Channel::find(5)->gain);
  Channel::table[0].gain = 15;
  printf("gain %d\n", Channel::find(1)->gain);
  for (int i = 0; i < 4; ++i) {
    Slot *s = Slot::take();
    printf("take %d\n", s ? s->id : -1);
  }
  return 0;
}
