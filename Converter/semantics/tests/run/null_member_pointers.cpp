// Null pointers to data members and to member functions (virtual and not):
// initialised and assigned from 0, passed and returned as 0, compared with
// 0 and with each other, and tested as conditions; a value computed by a
// call is compared once.
// sdcc cannot build: member-pointer records are passed and returned by
// value ("SDCC cannot pass structure ... as function argument")
extern "C" int printf(const char *, ...);

struct Gauge {
  int low;
  int high;
  Gauge() : low(1), high(9) {}
  virtual ~Gauge() {}
  int span() { return high - low; }
  virtual int level() { return 5; }
};

typedef int Gauge::*Field;
typedef int (Gauge::*Reading)();

Field globalField = 0;
Reading globalReading = 0;

struct Slot {
  Field field;
  Reading reading;
  Slot() : field(0), reading(0) {}
};

int calls = 0;

Reading pick(int k) {
  ++calls;
  if (k == 1) return &Gauge::span;
  if (k == 2) return &Gauge::level;
  return 0;
}

Field choose(int k) {
  ++calls;
  return k ? &Gauge::high : 0;
}

int describe(Field f, Reading r) {
  Gauge g;
  int value = 0;
  if (f) value += g.*f;
  if (r != 0) value += (g.*r)();
  return value;
}

int main() {
  Field f = 0;
  Reading r = 0;
  printf("start %d %d %d %d\n", f == 0, r == 0, 0 != f, 0 != r);
  printf("globals %d %d\n", globalField == 0, !globalReading);

  f = &Gauge::low;
  r = &Gauge::span;
  printf("set %d %d %d %d\n", f != 0, r != 0, 0 == f, 0 == r);
  Field g = &Gauge::low;
  Field h = &Gauge::high;
  Reading v = &Gauge::level;
  printf("compare %d %d %d %d %d\n", f == g, f != h, r == v, r != v, v == &Gauge::level);

  f = 0;
  r = 0;
  printf("cleared %d %d %d\n", f == 0, r == 0, f == globalField);
  printf("conditions %d %d %d %d\n", f ? 1 : 2, !r, h && v, f || r);

  Slot slots[3];
  slots[1].field = &Gauge::high;
  slots[2].reading = &Gauge::level;
  for (int i = 0; i < 3; i++)
    printf("slot %d %d %d %d\n", i, slots[i].field == 0, slots[i].reading != 0, describe(slots[i].field, slots[i].reading));

  calls = 0;
  printf("picked %d %d %d\n", pick(0) == 0, pick(1) != 0, pick(2) == 0);
  printf("calls %d\n", calls);
  calls = 0;
  if (choose(1)) printf("chosen\n");
  if (!choose(0)) printf("none chosen\n");
  printf("calls %d\n", calls);
  printf("described %d %d %d\n", describe(0, 0), describe(&Gauge::high, 0), describe(0, &Gauge::level));
  return 0;
}
