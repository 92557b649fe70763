// Temporaries in a packet builder: f(K(1)).g() chains, a temporary bound
// to a const reference parameter, a conversion to int used in a switch
// condition and as an array index; a do-while loop with an object in its
// body and continue.
// sdcc cannot build: class objects returned by value ("Function cannot
// return aggregate")
extern "C" int printf(const char *, ...);

class Code {
 public:
  Code(int v) : v(v) { printf("Code(%d)\n", v); }
  Code(const Code &o) : v(o.v) { printf("Code copy %d\n", v); }
  ~Code() { printf("~Code(%d)\n", v); }
  operator int() const { return v; }
  Code next() const { return Code(v + 1); }
  int twice() const { return v * 2; }
 private:
  int v;
};

static Code wrap(const Code &c) { printf("wrap %d\n", (int)c); return Code(c.twice()); }
static int peek(const Code &c) { return c.twice() + 1; }

static const char *const names[] = { "zero", "one", "two", "three", "four" };

int main() {
  printf("chain %d\n", wrap(Code(1)).twice());
  printf("chain2 %d\n", wrap(Code(1)).next().twice());
  printf("peek %d\n", peek(Code(3)));
  printf("peek int %d\n", peek(4));
  Code c(2);
  switch (c) {
    case 1: printf("one\n"); break;
    case 2: printf("two\n"); break;
    default: printf("other\n"); break;
  }
  switch (c.twice()) {
    case 4: printf("four\n"); break;
    default: printf("other\n"); break;
  }
  printf("name %s %s\n", names[c], names[Code(4)]);
  int i = 0;
  do {
    Code step(i);
    i++;
    if (i == 2) continue;
    printf("step %d\n", (int)step);
  } while (i < 4);
  return 0;
}
