// A declaration right behind a label (goto, case or default) is set and
// constructed when control reaches it: by falling through, by a forward
// goto, by a backward goto that ends the object and makes it again, and
// behind a chain of labels.
extern "C" int printf(const char *, ...);

class Trace {
 public:
  Trace(int v) : v_(v) { printf("+%d", v_); }
  ~Trace() { printf("-%d", v_); }
  int v_;
};

static int forward(int k) {
  if (k) goto out;
  printf("[%d]", k);
 out:
  Trace t(k + 10);
  return t.v_;
}

static void backward() {
  int n = 0;
 again:
  Trace t(n);
  if (++n < 3) goto again;
 first:
 second:
  int plain = 7 + n;
  printf(" plain %d\n", plain);
}

static int pick(int v) {
  switch (v) {
    case 0:
      return 100;
    case 1:
      printf("one ");
    default:
      int twice = v * 2;
      return twice;
  }
}

static int build(int v) {
  switch (v) {
    case 0:
      return -1;
    case 5:
      Trace t(v * 3);
      return t.v_;
  }
  return 0;
}

int main() {
  printf(" forward %d\n", forward(0));
  printf(" forward %d\n", forward(1));
  backward();
  printf("\npick %d %d %d\n", pick(0), pick(1), pick(4));
  printf(" build %d\n", build(5));
  return 0;
}
