// Local classes with constructors and destructors inside loops and
// switch cases, early return and break through several scopes, and a
// goto out of a block, each object ended exactly once.
extern "C" int printf(const char *, ...);

class Guard {
 public:
  Guard(int i) : id(i) { printf("enter %d\n", id); }
  ~Guard() { printf("leave %d\n", id); }
  int id;
};

static int scan(int limit) {
  Guard outer(100);
  for (int i = 0; i < 5; i++) {
    Guard g(i);
    switch (i) {
      case 1: {
        Guard inner(10 + i);
        continue;
      }
      case 3: {
        Guard inner(20 + i);
        if (limit == 3) return i;
        break;
      }
      default:
        break;
    }
    if (i == limit) break;
  }
  return -1;
}

static int retry(int n) {
  int tries = 0;
again:
  {
    Guard attempt(200 + tries);
    tries++;
    if (tries < n) goto again;
  }
  return tries;
}

int main() {
  printf("scan %d\n", scan(3));
  printf("scan %d\n", scan(2));
  printf("retry %d\n", retry(3));
  int k = 0;
  while (k < 3) {
    Guard w(300 + k);
    if (k++ == 1) continue;
    Guard x(400 + k);
  }
  return 0;
}
