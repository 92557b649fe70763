// A conditional of a class object and a class value (a call's result, a
// made object) is a value: the object it chooses is copied by the copy
// constructor, so the result's destructor ends a copy that was made, never
// the object itself. The class owns a heap buffer, so a copy that was not
// made would free the object's buffer twice. The objects count what they
// make and end; the values and the live count are printed. Operands of
// the class that differ in const give the const class: its const members
// run on the copy, and of two lvalues on the chosen object itself, which a
// reference to const binds to.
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
  const int *where() const { return cells; }
  void set(int v) { cells[0] = v; }

 private:
  Buffer &operator=(const Buffer &);
  int *cells;
};

Buffer make(int v) { return Buffer(v); }

int chosen(const Buffer &b, int which) { return (which ? b : b.negated()).value(); }
int either(const Buffer &b, int which) { return (which ? make(7) : b).value(); }
const Buffer constant(int v) { return Buffer(v); }
int returned(int which) { return (which ? constant(3) : make(4)).value(); }
// Of two lvalues the result is the chosen object: its cells are the same.
int same(const Buffer &b, Buffer &c, int which) {
  const Buffer &bound = which ? b : c;
  return bound.where() == (which ? b.where() : c.where());
}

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
  Buffer two(6);
  const Buffer three(8);
  for (int i = 0; i < 2; i = i + 1)
    printf("%d %d %d %d alive %d\n", returned(i), same(kept, two, i), (i ? three : two).value(),
           (i ? two : three).value(), alive);
  two.set(9);
  const Buffer &bound = kept.value() > 9 ? three : two;
  printf("%d alive %d\n", bound.value(), alive);
  return 0;
}
