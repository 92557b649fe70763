// A class definition whose ';' was left out before a declaration that
// starts with a type keyword: one 251 at the declarator that follows, and
// that declaration keeps its own type, so its uses give nothing more (the
// class is defined all the same).
class Counter {
 public:
  int value;
  void step() { ++value; }
}

int total = 3;                     // expect T251

struct Reading {
  int raw;
}
unsigned long
    readings = 2;                  // expect T251

int main() {
  Counter c;
  c.value = 0;
  c.step();
  Reading r;
  r.raw = 4;
  return c.value + total + r.raw * (int)readings;
}
