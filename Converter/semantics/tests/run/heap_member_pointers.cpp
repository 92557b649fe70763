// Heap arrays of pointers to members: data-member pointers made by
// new int C::*[n] and new (int C::*[n]), member-function pointers by
// new PF[n] through a typedef and by new (void (C::*[n])()), one pointer by
// new PF(&C::f), each filled, used through an object and released with
// delete [] or delete. Also run under valgrind
// (E2E.HeapProgramsUnderValgrind).
extern "C" int printf(const char *format, ...);

class Gauge {
 public:
  int low, high, step;
  Gauge(int l, int h) : low(l), high(h), step(1) {}
  void rise() { low += step; printf("rise %d\n", low); }
  void fall() { high -= step; printf("fall %d\n", high); }
  virtual void show() { printf("gauge %d..%d\n", low, high); }
};

typedef void (Gauge::*Action)();
typedef int Gauge::*Field;

int sumFields(Gauge& g, Field* fields, int count) {
  int sum = 0;
  for (int i = 0; i < count; i++) sum += g.*fields[i];
  return sum;
}

int main() {
  Gauge g(3, 9);
  int Gauge::** plain = new int Gauge::*[3];
  plain[0] = &Gauge::low;
  plain[1] = &Gauge::high;
  plain[2] = &Gauge::step;
  printf("fields %d %d %d\n", g.*plain[0], g.*plain[1], g.*plain[2]);
  Field* bracketed = new (int Gauge::*[2]);
  bracketed[0] = &Gauge::high;
  bracketed[1] = &Gauge::step;
  printf("sum %d\n", sumFields(g, bracketed, 2));
  delete [] plain;
  delete [] bracketed;

  Action* actions = new Action[4];
  actions[0] = &Gauge::rise;
  actions[1] = &Gauge::fall;
  actions[2] = &Gauge::show;
  actions[3] = &Gauge::rise;
  for (int i = 0; i < 4; i++) (g.*actions[i])();
  void (Gauge::**spelled)() = new (void (Gauge::*[2])());
  spelled[0] = &Gauge::show;
  spelled[1] = &Gauge::fall;
  Gauge* heap = new Gauge(20, 30);
  (heap->*spelled[1])();
  (heap->*spelled[0])();
  delete [] spelled;
  delete [] actions;

  Action* one = new Action(&Gauge::show);
  (g.**one)();
  Field* field = new Field(&Gauge::low);
  heap->*(*field) = 25;
  (heap->**one)();
  delete one;
  delete field;
  delete heap;
  Action* none = 0;
  delete [] none;
  return 0;
}
