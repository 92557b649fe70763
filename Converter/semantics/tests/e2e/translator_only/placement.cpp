// Placement new: the operator gets sizeof(C) first and the placement
// argument after it, and the constructor runs on what it returns when that
// is not null. The operator's size parameter is unsigned int here and
// size_t under g++, so it runs through the translator only.
extern "C" int printf(const char *format, ...);

int sizes = 0;

void *operator new(unsigned int size, void *where) {
  sizes += size;
  return where;
}

class Pair {
 public:
  Pair(int a, int b) : first(a), second(b) {}
  int first, second;
};

Pair storage(0, 0);

int main() {
  Pair *made = new (&storage) Pair(1, 2);
  printf("%d %d %d\n", made == &storage, storage.first, storage.second);
  printf("%d\n", sizes == (int)sizeof(Pair));
  Pair *none = new ((void *)0) Pair(3, 4);
  printf("%d %d\n", none == 0, storage.first);
  return 0;
}
// expect: 1 1 2
// expect: 1
// expect: 1 1
