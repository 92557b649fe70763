// Static anonymous unions: one in a function keeps its members between
// calls; one at file scope is the file's own, beside another file's union
// of the same shape.
extern "C" int printf(const char *, ...);
int other_store(int v);

static union { int level; unsigned int ulevel; };

int counted() {
  static union { int calls; unsigned int ucalls; };
  ++calls;
  return (int)ucalls;
}

int main() {
  counted();
  counted();
  level = 5;
  printf("%d %d\n", counted(), other_store(9));
  printf("%u\n", ulevel);
  return 0;
}
