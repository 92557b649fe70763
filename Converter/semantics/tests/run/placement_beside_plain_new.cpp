// A message pool with a global placement operator new over an arena and
// its placement operator delete: the plain new and delete of ints, of
// class objects and of arrays still reach the built-in allocation
// functions, which the placement forms add to and hide none of.
extern "C" int printf(const char *, ...);
#ifdef __GNUG__
typedef __SIZE_TYPE__ alloc_size;
#else
typedef unsigned int alloc_size;
#endif

struct Arena {
  union {
    long align;
    char bytes[64];
  } store;
  alloc_size used;
  int blocks;
};

void *operator new(alloc_size n, Arena &a) {
  void *p = a.store.bytes + a.used;
  a.used += (n + 3) / 4 * 4;
  ++a.blocks;
  return p;
}

void operator delete(void *, Arena &a) { --a.blocks; }

class Message {
 public:
  Message(int i, int v) : id(i), value(v) {}
  ~Message() { printf("end %d\n", id); }
  int id;
  int value;
};

int main() {
  Arena arena;
  arena.used = 0;
  arena.blocks = 0;
  int *plain = new int(5);
  Message *heap = new Message(1, 10);
  int *row = new int[3];
  for (int i = 0; i < 3; ++i) row[i] = *plain + i;
  Message *pooled = new (arena) Message(2, 20);
  int *slot = new (arena) int(7);
  printf("plain %d heap %d row %d %d pooled %d slot %d blocks %d\n", *plain, heap->value, row[0], row[2],
         pooled->value, *slot, arena.blocks);
  delete plain;
  delete heap;
  delete[] row;
  return 0;
}
