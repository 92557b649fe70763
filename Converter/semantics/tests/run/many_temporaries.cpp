// One statement with more class temporaries than a frame usually holds:
// a chain of twenty class-valued calls, each result bound to a reference
// parameter of the next (so each is listed twice in its frame). Every
// temporary is made once and ended once: the live count returns to zero
// and the sum is the sum of the twenty values.
// sdcc cannot build: its functions return class objects by value
extern "C" int printf(const char *, ...);

int live = 0;

class Box {
 public:
  Box(int v) : value(v) { live++; }
  Box(const Box& other) : value(other.value) { live++; }
  ~Box() { live--; }
  int value;
};

Box make(int v) { return Box(v); }
Box add(const Box& a, const Box& b) { return Box(a.value + b.value); }

int main() {
  int total = add(add(add(add(add(add(add(add(add(add(add(add(add(add(add(add(add(add(add(
      make(1), make(2)), make(3)), make(4)), make(5)), make(6)), make(7)), make(8)), make(9)), make(10)),
      make(11)), make(12)), make(13)), make(14)), make(15)), make(16)), make(17)), make(18)), make(19)),
      make(20)).value;
  printf("total %d live %d\n", total, live);
  {
    Box kept = add(add(add(add(add(add(add(add(add(make(1), make(2)), make(3)), make(4)), make(5)), make(6)),
                               make(7)), make(8)), make(9)), make(10));
    printf("kept %d live %d\n", kept.value, live);
  }
  printf("live %d\n", live);
  return 0;
}
