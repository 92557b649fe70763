// A class with a conversion to int and its own compound assignments and
// steps: `c += 1` and `++c` call the class's operators, never the built-in
// ones on the converted value.
// sdcc cannot build: class objects returned by value ("Function cannot
// return aggregate")
extern "C" int printf(const char *, ...);

struct Fix {
  int raw;
  Fix(int whole) : raw(whole * 16) {}
  Fix &operator+=(const Fix &o) { raw += o.raw; return *this; }
  Fix &operator-=(const Fix &o) { raw -= o.raw; return *this; }
  Fix &operator*=(int k) { raw *= k; return *this; }
  Fix &operator<<=(int k) { raw <<= k; return *this; }
  Fix &operator++() { raw += 16; return *this; }
  Fix operator--(int) { Fix old = *this; raw -= 16; return old; }
  operator int() const { return raw / 16; }
};

int main() {
  Fix c(2);
  c += 1;
  printf("+= %d\n", c.raw);
  c -= 2;
  printf("-= %d\n", c.raw);
  c *= 3;
  printf("*= %d\n", c.raw);
  c <<= 1;
  printf("<<= %d\n", c.raw);
  ++c;
  printf("++ %d\n", c.raw);
  Fix old = c--;
  printf("-- %d %d\n", old.raw, c.raw);
  int sum = c + 1;
  printf("sum %d\n", sum);
  return 0;
}
