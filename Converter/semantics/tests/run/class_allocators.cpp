// Classes with their own operator new and operator delete over a fixed
// arena, as firmware without a heap has them: a static count of live
// blocks, the two-parameter operator delete that receives the object's
// size, a derived class that allocates through its base's operators, a
// class whose one-parameter operator delete is the one called, and arrays
// whose operator delete[] receives the size that operator new[] was asked
// for.
extern "C" int printf(const char *, ...);
#ifdef __GNUG__
typedef __SIZE_TYPE__ size_t;
#else
typedef unsigned int size_t;
#endif

// Four blocks of a size every class here fits in, taken and given back.
union Cell {
  long align;
  char bytes[16];
};
static Cell arena[4];
static char taken[4];

static void *take(size_t size) {
  if (size > sizeof(Cell)) return 0;
  for (int i = 0; i < 4; ++i)
    if (!taken[i]) {
      taken[i] = 1;
      return &arena[i];
    }
  return 0;
}

static void give(void *block) {
  for (int i = 0; i < 4; ++i)
    if (block == &arena[i]) taken[i] = 0;
}

static int inUse() {
  int n = 0;
  for (int i = 0; i < 4; ++i) n += taken[i];
  return n;
}

class Block {
 public:
  Block() : level(7) { printf("Block()\n"); }
  ~Block() { printf("~Block %d\n", level); }

  void *operator new(size_t size) {
    ++live;
    printf("new %d size ok %d\n", live, (int)(size == sizeof(Block)));
    return take(size);
  }
  void operator delete(void *block, size_t size) {
    --live;
    printf("delete %d size ok %d\n", live, (int)(size == sizeof(Block)));
    give(block);
  }

  static int count() { return live; }
  int level;

 private:
  static int live;
};

int Block::live = 0;

class Small : public Block {
 public:
  Small() { level = 3; printf("Small()\n"); }
  ~Small() { printf("~Small\n"); }
};

class Plain {
 public:
  Plain(int v) : value(v) {}
  void *operator new(size_t size) {
    printf("Plain new\n");
    return take(size);
  }
  void operator delete(void *block) {
    printf("Plain delete\n");
    give(block);
  }
  void operator delete(void *block, size_t) {
    printf("sized delete\n");
    give(block);
  }
  int value;
};

// One array at a time, from an arena of its own.
static Cell packArena[8];
static size_t packSize;

class Pack {
 public:
  Pack() : id(++made) {}
  ~Pack() { printf("~Pack %d\n", id); }
  void *operator new[](size_t size) {
    packSize = size;
    printf("new[] fits %d\n", (int)(size <= sizeof packArena));
    return packArena;
  }
  void operator delete[](void *block, size_t size) {
    printf("delete[] same size %d same block %d\n", (int)(size == packSize), (int)(block == (void *)packArena));
  }
  int id;
  static int made;
};

int Pack::made = 0;

int main() {
  int before = Block::count();
  Block *b = new Block;
  printf("live %d arena %d\n", Block::count(), inUse());
  delete b;
  printf("difference %d\n", Block::count() - before);
  Small *s = new Small;
  printf("small level %d live %d\n", s->level, Block::count());
  delete s;
  Block *none = 0;
  delete none;
  Plain *p = new Plain(5);
  printf("plain %d\n", p->value);
  delete p;
  Pack *packs = new Pack[3];
  printf("packs %d %d\n", packs[0].id, packs[2].id);
  delete[] packs;
  printf("end %d arena %d\n", Block::count(), inUse());
  return 0;
}
