// Destructors on every way out of a scope: break, continue, return from a
// nested loop, goto out of a block, a switch case, and the temporaries of
// a condition, counted and traced.
extern "C" int printf(const char *format, ...);

int live = 0;
class Guard {
  int tag;
public:
  Guard(int t) : tag(t) { ++live; }
  Guard(const Guard &o) : tag(o.tag + 100) { ++live; }
  ~Guard() { --live; printf("~%d ", tag); }
  int get() const { return tag; }
  operator bool() const { return tag % 2 == 0; }
};

int search(int limit) {
  Guard outer(1);
  for (int i = 0; i < 5; ++i) {
    Guard loop(10 + i);
    if (i == 1) continue;
    for (int j = 0; j < 3; ++j) {
      Guard inner(20 + j);
      if (i * 3 + j == limit) return i * 10 + j;
      if (j == 1) break;
    }
  }
  return -1;
}

int jump(int n) {
  int r = 0;
  {
    Guard a(30);
    if (n > 2) goto out;
    Guard b(31);
    r = b.get();
  }
out:
  printf("| ");
  return r;
}

int choose(int k) {
  switch (k) {
  case 0: {
    Guard g(40);
    return g.get();
  }
  case 1: {
    Guard g(41);
    break;
  }
  default:
    return -k;
  }
  return 0;
}

int main() {
  printf("= %d\n", search(7));
  printf("= %d\n", search(99));
  printf("= %d\n", jump(1));
  printf("= %d\n", jump(5));
  printf("= %d %d %d\n", choose(0), choose(1), choose(2));
  int hits = 0;
  for (int i = 0; i < 4; ++i) {
    Guard g(50 + i);
    if (!g) continue;
    ++hits;
  }
  printf("= %d live %d\n", hits, live);
  return live;
}
