// A lock guard whose destructor must run on every way out: loops left by
// break, continue, goto and return from inside nested blocks, a switch
// inside a do-while inside a while, an object in a for statement's
// initialisation that lives across the iterations, and a goto back to a
// label before a block.
extern "C" int printf(const char *, ...);

static int depth = 0;

class Guard {
 public:
  Guard(int i) : id(i) { ++depth; printf("lock %d (depth %d)\n", id, depth); }
  ~Guard() { --depth; printf("unlock %d (depth %d)\n", id, depth); }
  operator bool() const { return id != 0; }
 private:
  int id;
  Guard(const Guard &);
  Guard &operator=(const Guard &);
};

static int scan(int limit) {
  Guard outer(100);
  for (int i = 0; i < 10; ++i) {
    Guard g(i + 1);
    if (i == 1) continue;
    if (i == 3) {
      Guard inner(50);
      if (limit == 3) return 30;
      continue;
    }
    if (i == 5) break;
    if (i == limit) {
      Guard inner(60);
      goto done;
    }
    printf("work %d\n", i);
  }
  printf("after loop\n");
done:
  printf("done %d\n", limit);
  return -1;
}

static int nested(int stop) {
  int n = 0;
  while (n < 4) {
    Guard a(200 + n);
    ++n;
    do {
      Guard b(300 + n);
      switch (n) {
        case 1: {
          Guard c(400);
          break;
        }
        case 2:
          if (stop == 2) {
            Guard c(401);
            return n;
          }
          break;
        default: {
          Guard c(402);
          if (stop == n) goto out;
          continue;
        }
      }
      printf("after switch %d\n", n);
    } while (0);
    if (n == 3) continue;
    printf("end of while %d\n", n);
  }
out:
  printf("out %d\n", n);
  return n;
}

static int forInit(int k) {
  int total = 0;
  for (Guard g(900); total < 5; ++total) {
    Guard h(910 + total);
    if (total == k) break;
    if (total == 1) continue;
  }
  return total;
}

static int retry(int times) {
  int attempt = 0;
again:
  {
    Guard g(700 + attempt);
    ++attempt;
    if (attempt < times) goto again;
  }
  return attempt;
}

int main() {
  printf("scan %d\n", scan(3));
  printf("depth %d\n", depth);
  printf("scan %d\n", scan(4));
  printf("scan %d\n", scan(9));
  printf("nested %d\n", nested(2));
  printf("nested %d\n", nested(3));
  printf("nested %d\n", nested(9));
  printf("for %d\n", forInit(3));
  printf("for %d\n", forInit(9));
  printf("retry %d\n", retry(3));
  printf("depth %d\n", depth);
  return 0;
}
