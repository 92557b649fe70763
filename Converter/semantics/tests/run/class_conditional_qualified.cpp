// A conditional of two values of one class that differ in const is of the
// const class: const member functions run on it, as a class value (a copy
// of the chosen object, ended with the full expression) or, of two lvalues,
// as the chosen object itself, which a reference to const binds to. The
// objects count what they make and end; the values and the live count are
// printed.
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
  int peek() const { return cells[0]; }
  const int *where() const { return cells; }
  void set(int v) { cells[0] = v; }

 private:
  Buffer &operator=(const Buffer &);
  int *cells;
};

Buffer make(int v) { return Buffer(v); }
const Buffer kept(int v) { return Buffer(v); }

int valued(const Buffer &b, int which) { return (which ? b : b.negated()).peek(); }
int made(const Buffer &b, int which) { return (which ? make(7) : b).peek(); }
int returned(int which) { return (which ? kept(3) : make(4)).peek(); }
// Of two lvalues the result is the chosen object: its cells are the same.
int same(const Buffer &b, Buffer &c, int which) {
  const Buffer &chosen = which ? b : c;
  return chosen.where() == (which ? b.where() : c.where());
}

int main() {
  Buffer one(5);
  Buffer two(6);
  const Buffer three(8);
  for (int i = 0; i < 2; i = i + 1) {
    printf("%d %d %d alive %d\n", valued(one, i), made(one, i), returned(i), alive);
    printf("%d %d %d\n", same(one, two, i), (i ? three : two).peek(), (i ? two : three).peek());
  }
  two.set(9);
  const Buffer &bound = one.peek() > 9 ? three : two;
  printf("%d alive %d\n", bound.peek(), alive);
  return 0;
}
