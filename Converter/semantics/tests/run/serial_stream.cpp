// A serial output stream: operator<< chained for bytes, numbers and
// strings, prefix and postfix ++ on a position counter, operator! for an
// error flag, assignment chains through a user operator=.
// sdcc cannot build: the postfix ++ returns a class object by value
// ("Function cannot return aggregate")
extern "C" int printf(const char *, ...);

class Port {
 public:
  Port(const char *n) : name(n), sent(0), failed(false) { printf("Port(%s)\n", name); }
  ~Port() { printf("~Port(%s) sent %d\n", name, sent); }
  Port &operator<<(char c) { printf("[%c]", c); sent++; return *this; }
  Port &operator<<(int v) { printf("[%d]", v); sent += 2; return *this; }
  Port &operator<<(const char *s) { while (*s) *this << *s++; return *this; }
  bool operator!() const { return failed; }
  void fail() { failed = true; }
  int count() const { return sent; }
 private:
  const char *name;
  int sent;
  bool failed;
};

class Cursor {
 public:
  Cursor(int p = 0) : pos(p) { printf("Cursor(%d)\n", pos); }
  Cursor(const Cursor &o) : pos(o.pos) { printf("Cursor copy %d\n", pos); }
  ~Cursor() { printf("~Cursor(%d)\n", pos); }
  Cursor &operator=(const Cursor &o) { printf("Cursor %d = %d\n", pos, o.pos); pos = o.pos; return *this; }
  Cursor &operator++() { ++pos; return *this; }
  Cursor operator++(int) { Cursor old(*this); ++pos; return old; }
  Cursor &operator--() { --pos; return *this; }
  int at() const { return pos; }
 private:
  int pos;
};

int main() {
  Port uart("uart");
  uart << 'a' << 12 << "hi" << '\n';
  printf("sent %d ok %d\n", uart.count(), !uart ? 0 : 1);
  uart.fail();
  if (!uart) printf("failed\n");
  Cursor a, b(5), c(9);
  a = b = c;
  printf("a %d b %d\n", a.at(), b.at());
  Cursor old = a++;
  printf("old %d a %d\n", old.at(), a.at());
  ++++a;
  --a;
  printf("a %d\n", a.at());
  (++b).at();
  printf("b %d\n", (b++).at());
  return 0;
}
