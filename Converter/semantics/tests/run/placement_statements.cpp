// Placement new as a statement of its own, its value unused, for a class
// with and without a constructor and for a scalar.
extern "C" int printf(const char *format, ...);
#ifdef __GNUG__
typedef __SIZE_TYPE__ alloc_size;
#else
typedef unsigned int alloc_size;
#endif

void *operator new(alloc_size, void *where) { return where; }

class Cell {
public:
  int v;
  Cell(int x) : v(x) { printf("make %d\n", v); }
  ~Cell() { printf("end %d\n", v); }
};
struct Pair { int a, b; };

int main() {
  union { long align; char bytes[16]; } store;
  Cell *c = (Cell *)store.bytes;
  new (store.bytes) Cell(7);
  printf("%d\n", c->v);
  c->~Cell();
  new (store.bytes) Pair;
  int *n = (int *)store.bytes;
  new (store.bytes) int(42);
  printf("%d\n", *n);
  return 0;
}
