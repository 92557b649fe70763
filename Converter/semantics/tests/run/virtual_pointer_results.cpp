// Virtual functions and member-function pointers whose results are
// pointers or references, called wherever a body holds a call: a return,
// a local's initialiser, an argument of another call, a condition, a loop,
// a local class's function and a global's initialiser. The results: a
// pointer to const, a pointer to a function, a pointer a typedef names and
// a reference (covariant in the derived class).
extern "C" int printf(const char *, ...);

typedef const char *Text;
int twice(int v) { return 2 * v; }
int thrice(int v) { return 3 * v; }

class Cell {
 public:
  Cell(int v) : value(v) {}
  virtual ~Cell() {}
  virtual const char *name() const { return "cell"; }
  virtual int *slot() { return &value; }
  virtual Cell &self() { return *this; }
  virtual Text tag() const { return "plain"; }
  virtual int (*op())(int) { return twice; }
  int value;
};

class Counter : public Cell {
 public:
  Counter(int v) : Cell(v) {}
  const char *name() const { return "counter"; }
  int *slot() {
    ++value;
    return &value;
  }
  Counter &self() { return *this; }
  Text tag() const { return "counted"; }
  int (*op())(int) { return thrice; }
};

Cell first(1);
Counter second(5);
Cell *cells[2] = {&first, &second};
int *counted = cells[1]->slot();

const char *nameOf(const Cell &c) { return c.name(); }

int show(const char *text, int v) {
  printf("%s %d\n", text, v);
  return v;
}

int main() {
  Cell &c = *cells[1];
  const char *n = c.name();
  printf("%s %s %d\n", n, nameOf(first), *counted);
  show(c.name(), *c.slot());
  if (*c.self().slot() > 7) printf("past seven\n");
  for (int i = 0; i < 2; ++i) printf("%s %s %d\n", cells[i]->tag(), cells[i]->self().name(), cells[i]->op()(i + 3));
  int *(Cell::*pick)() = &Cell::slot;
  Cell &(Cell::*me)() = &Cell::self;
  printf("%d %s\n", *(second.*pick)(), (first.*me)().name());
  struct Local {
    static const char *of(Cell *p) { return p->self().name(); }
  };
  printf("%s %d\n", Local::of(&second), *counted);
  return 0;
}
