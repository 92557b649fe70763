// Anonymous unions at file scope, in a function and as a
// class member: each member is written through one name and read through
// another that shares its storage.
extern "C" int printf(const char *, ...);

static union { int scratch; unsigned char bytes[2]; };
static union { long wide; int narrow; };

int stored(int v) {
  scratch = v;
  return scratch + 1;
}

int local(int v) {
  union { int whole; unsigned int positive; };
  whole = v;
  return (int)(positive & 0x7fffu);
}

class Cell {
 public:
  Cell() : tag(3) { value = 0; }
  void set(int v) { value = v; }
  unsigned int asUnsigned() const { return raw; }
  int tag;

 private:
  union { int value; unsigned int raw; };
};

int main() {
  printf("%d\n", stored(2));
  bytes[0] = 0;
  bytes[1] = 0;
  scratch = 0x0102;
  printf("%d\n", bytes[0] + bytes[1]);
  wide = 0;
  narrow = 7;
  printf("%d %d\n", narrow, wide != 0);
  printf("%d\n", local(-1));
  Cell c;
  c.set(41);
  printf("%u %d\n", c.asUnsigned(), c.tag);
  return stored(2) == 3 ? 0 : 1;
}
