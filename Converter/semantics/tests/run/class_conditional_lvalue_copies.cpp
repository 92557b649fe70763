// A conditional of a class object and a class value (a call's result, a
// made object) is a value: the object it chooses is copied by the copy
// constructor, so the result's destructor ends a copy that was made, never
// the object itself. The class owns a heap buffer, so a copy that was not
// made would free the object's buffer twice. The objects count what they
// make and end; the values and the live count are printed.
// sdcc cannot build: class objects returned by value ("Function cannot
// return aggregate")
extern "C" int printf(const char *, ...);

int alive = 0;

class Buffer {
 public:
  Buffer(int v) : cells(new int[2]) {
    cells[0] = v;
    alive = alive + 1;
  }
  Buffer(const Buffer &o) : cells(new int[2]) {
    cells[0] = o.cells[0];
    alive = alive + 1;
  }
  ~Buffer() {
    delete[] cells;
    alive = alive - 1;
  }
  Buffer negated() const { return Buffer(-cells[0]); }
  int value() const { return cells[0]; }

 private:
  Buffer &operator=(const Buffer &);
  int *cells;
};

Buffer make(int v) { return Buffer(v); }

int chosen(const Buffer &b, int which) { return (which ? b : b.negated()).value(); }
int either(const Buffer &b, int which) { return (which ? make(7) : b).value(); }

int main() {
  Buffer kept(5);
  int sum = 0;
  for (int i = 0; i < 2; i = i + 1) {
    sum = sum * 100 + chosen(kept, i) + 50;
    sum = sum * 100 + either(kept, i);
  }
  printf("sum %d alive %d\n", sum, alive);
  Buffer copy = kept.value() > 0 ? kept : make(1);
  Buffer other = kept.value() > 9 ? kept : make(2);
  printf("%d %d %d alive %d\n", kept.value(), copy.value(), other.value(), alive);
  return 0;
}
