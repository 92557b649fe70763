// Class values and references returned by simple inline functions: kept in
// a copy, given to a constructor, passed as an argument, used as an
// operator's operand and as a member call's object, discarded, and handed
// on by one inline function to another. The class owns a heap cell, so a
// value ended before its copy reads freed memory; each value says when it
// is made, copied and ended. The references choose the const overload for
// a const object and write through a plain one.
// sdcc cannot build: class objects passed by value
extern "C" int printf(const char *, ...);

class Cell {
 public:
  Cell(int v) : p(new int) {
    *p = v;
    printf("make %d\n", v);
  }
  Cell(const Cell &o) : p(new int) {
    *p = *o.p;
    printf("copy %d\n", *p);
  }
  ~Cell() {
    printf("end %d\n", *p);
    delete p;
  }
  Cell &operator=(const Cell &o) {
    *p = *o.p;
    printf("assign %d\n", *p);
    return *this;
  }
  int get() const { return *p; }
  Cell doubled() const { return Cell(*p * 2); }
  Cell operator+(const Cell &o) const { return Cell(*p + *o.p); }

 private:
  int *p;
};

inline Cell make(int v) { return Cell(v); }
inline Cell twice(int v) { return make(v * 2); }
inline Cell named(int v) {
  Cell c(v);
  return c;
}
inline int read(Cell c) { return c.get(); }
int take(const Cell &c) { return c.get(); }

class Slot {
 public:
  Slot() : value(0), held(0) {}
  int &at() {
    printf("plain at\n");
    return value;
  }
  const int &at() const {
    printf("const at\n");
    return value;
  }
  Cell &cell() { return held; }

 private:
  int value;
  Cell held;
};

int shared = 4;
Cell kept(1);
inline int &sharedRef() { return shared; }
inline Cell &keptRef() { return kept; }
inline const Cell &keptConst() { return kept; }

int main() {
  Cell a = make(1);
  printf("a %d\n", a.get());
  Cell b(make(2));
  printf("b %d\n", b.get());
  printf("taken %d\n", take(make(3)));
  make(4);
  printf("discarded\n");
  Cell d = twice(5);
  printf("d %d\n", d.get());
  Cell e = named(6);
  printf("e %d\n", e.get());
  int r = read(make(7));
  printf("read %d\n", r);
  printf("member %d\n", make(8).get());
  Cell f = make(9) + a;
  printf("f %d\n", f.get());
  a = make(10);
  printf("a %d\n", a.get());
  Cell h = make(11);
  printf("doubled %d\n", h.doubled().get());

  int s = sharedRef() + 1;
  sharedRef() = 7;
  printf("shared %d %d\n", s, shared);
  printf("kept %d\n", keptRef().get());
  keptRef() = make(12);
  Cell g = keptConst();
  printf("g %d\n", g.get());
  printf("taken kept %d\n", take(keptConst()));

  Slot slot;
  const Slot &view = slot;
  slot.at() = 13;
  printf("view %d\n", view.at());
  printf("slot cell %d\n", slot.cell().get());
  return 0;
}
