// A constructor of several arguments given class temporaries: every
// temporary is made before the constructor runs and ended after it, before
// the next statement. The order in which one call's arguments are made is
// left open, so the parts count themselves instead of printing their ids.
// sdcc cannot build: the construction expressions return class objects
// ("Function cannot return aggregate")
extern "C" int printf(const char *, ...);

int live = 0;
int made = 0;

struct Part {
  int id;
  Part(int v) : id(v) { ++live; ++made; }
  Part(const Part &o) : id(o.id + 10) { ++live; ++made; }
  ~Part() { --live; printf("end part, %d live\n", live); }
};

struct Whole {
  int sum;
  Whole(const Part &a, const Part &b, int c) : sum(a.id + b.id + c) {
    printf("make whole %d with %d parts live\n", sum, live);
  }
  ~Whole() { printf("end whole %d\n", sum); }
};

int main() {
  Whole w(Part(1), Part(2), 3);
  printf("after w: %d live\n", live);
  {
    Whole inner(Part(4), Part(5), 6);
    printf("inner %d, %d live\n", inner.sum, live);
  }
  Whole *p = new Whole(Part(7), Part(8), 9);
  printf("heap %d, %d live\n", p->sum, live);
  delete p;
  printf("parts made: %d\n", made > 0);
  return live;
}
