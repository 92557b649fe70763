// Functions whose results are references to function pointers: a global
// slot read, called through and assigned through, a member function
// returning a reference to its member, and one declared first and defined
// later. The C returns a pointer to the pointer, its type named by a
// typedef, which sdcc reads.
extern "C" int printf(const char *, ...);
int addOne(int x) { return x + 1; }
int twice(int x) { return 2 * x; }
int (*current)(int) = addOne;
int (*&slot())(int);
int (*&slot())(int) { return current; }
class Table {
public:
  Table() : entry(twice) {}
  int (*&at())(int) { return entry; }
  int (*entry)(int);
};
int main() {
  printf("slot %d\n", slot()(4));
  slot() = twice;
  printf("slot %d %d\n", slot()(4), current(5));
  Table t;
  printf("table %d\n", t.at()(6));
  t.at() = addOne;
  int (*&kept)(int) = t.at();
  printf("table %d %d\n", t.entry(6), kept(7));
  return 0;
}
