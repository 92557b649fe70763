// A fixed pool behind class operator new and delete: blocks on a free
// list, objects of two classes from one pool, new failing when it is
// empty, arrays from the global heap, and destructors on every path.
extern "C" int printf(const char *format, ...);
#ifdef __GNUG__
typedef __SIZE_TYPE__ alloc_size;
#else
typedef unsigned int alloc_size;
#endif

class Pool {
  union Block {
    Block *next;
    long align;
    char bytes[32];
  };
  Block blocks[6];
  Block *free;
public:
  int used;
  Pool() : free(0), used(0) {
    for (int i = 5; i >= 0; --i) { blocks[i].next = free; free = &blocks[i]; }
  }
  void *take(alloc_size n) {
    if (n > sizeof(Block) || !free) return 0;
    Block *b = free;
    free = b->next;
    ++used;
    return b;
  }
  void give(void *p) {
    if (!p) return;
    Block *b = (Block *)p;
    b->next = free;
    free = b;
    --used;
  }
};

Pool pool;

class Msg {
public:
  int id;
  Msg(int i) : id(i) { printf("msg %d\n", id); }
  virtual ~Msg() { printf("~msg %d\n", id); }
  void *operator new(alloc_size n) { return pool.take(n); }
  void operator delete(void *p) { pool.give(p); }
};

class Ack : public Msg {
public:
  Ack(int i) : Msg(i) {}
  ~Ack() { printf("~ack %d\n", id); }
};

int main() {
  Msg *held[5];
  int made = 0;
  for (int i = 0; i < 5; ++i) {
    held[i] = (i % 2) ? new Ack(i) : new Msg(i);
    if (held[i]) ++made;
  }
  printf("made %d used %d\n", made, pool.used);
  for (int i = 0; i < 5; ++i) delete held[i];
  printf("used %d\n", pool.used);
  int *numbers = new int[3];
  numbers[2] = 5;
  printf("%d %d\n", numbers[2], pool.used);
  delete[] numbers;
  Msg *again = new Ack(9);
  printf("used %d\n", pool.used);
  delete again;
  return pool.used;
}
