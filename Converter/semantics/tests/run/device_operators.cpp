// Operators as a firmware engineer writes them: a console with chained
// operator<<, an iterator with prefix and postfix ++ and friend ==, a
// register pointer with operator-> and operator*, a functor with two
// operator() overloads, bit fields, a reference and a const member set
// by the initializer list, a member of an unnamed union type, a static
// array member of the class's own type built from constructor calls, and
// a non-member operator with the class on the right.
// sdcc cannot build: class objects returned by value ("Function cannot
// return aggregate"; the constructor calls of the static pool's brace list
// return their object by value too)
extern "C" int printf(const char *, ...);
typedef unsigned char u8;

class Console {
 public:
  Console() : written(0) {}
  Console &operator<<(const char *s) { printf("%s", s); ++written; return *this; }
  Console &operator<<(int v) { printf("%d", v); ++written; return *this; }
  Console &put(char c) { printf("%c", c); ++written; return *this; }
  int written;
};

class Iter {
 public:
  Iter(const u8 *p) : at(p) {}
  Iter &operator++() { ++at; return *this; }
  Iter operator++(int) { Iter old(*this); ++at; return old; }
  u8 operator*() const { return *at; }
  friend bool operator==(const Iter &a, const Iter &b) { return a.at == b.at; }
  friend bool operator!=(const Iter &a, const Iter &b) { return !(a == b); }
 private:
  const u8 *at;
};

struct Reg {
  u8 value;
  Reg() : value(0) {}
};

class RegPtr {
 public:
  RegPtr(Reg *r) : reg(r), uses(0) {}
  Reg *operator->() { ++uses; return reg; }
  Reg &operator*() { ++uses; return *reg; }
  int uses;
 private:
  Reg *reg;
};

class Scale {
 public:
  Scale(int m, int d) : mul(m), div(d) {}
  int operator()(int x) const { return x * mul / div; }
  int operator()(int x, int y) const { return (x + y) * mul / div; }
 private:
  int mul, div;
};

struct Flags {
  unsigned ready : 1;
  unsigned error : 1;
  unsigned count : 4;
  Flags() : ready(0), error(0), count(0) {}
};

class Config {
 public:
  Config(int &target, const int limit) : out(target), max(limit) {}
  void store(int v) { out = v > max ? max : v; }
 private:
  int &out;
  const int max;
};

class Word {
 public:
  Word(unsigned int w) { u.whole = w; }
  u8 low() const { return u.bytes[0] == (u8)(u.whole & 0xff) ? (u8)(u.whole & 0xff) : 0; }
  unsigned int whole() const { return u.whole; }
 private:
  union {
    unsigned int whole;
    u8 bytes[2];
  } u;
};

class Pool {
 public:
  Pool(int i = 0) : id(i) {}
  int id;
  static Pool slots[3];
};
Pool Pool::slots[3] = { Pool(1), Pool(2), Pool(3) };

class Pair {
 public:
  Pair(int a, int b) : x(a), y(b) {}
  Pair operator+(const Pair &o) const { return Pair(x + o.x, y + o.y); }
  Pair operator-() const { return Pair(-x, -y); }
  int x, y;
};
Pair operator*(int k, const Pair &p) { return Pair(k * p.x, k * p.y); }

int main() {
  Console con;
  con << "hello " << 42 << "\n";
  con.put('a').put('b').put('\n');
  printf("written %d\n", con.written);

  static const u8 table[] = { 3, 1, 4, 1, 5 };
  Iter b(table), e(table + 5);
  int sum = 0;
  for (Iter i = b; i != e; ++i) sum += *i;
  Iter j = b;
  int first = *j++;
  printf("sum %d first %d next %d\n", sum, first, *j);

  Reg r;
  RegPtr rp(&r);
  rp->value = 5;
  (*rp).value += 2;
  printf("reg %d uses %d\n", r.value, rp.uses);

  Scale s(3, 2);
  printf("scale %d %d\n", s(10), s(3, 5));

  Flags f;
  f.ready = 1;
  f.count = 9;
  f.count++;
  printf("flags %d %d %d\n", f.ready, f.error, f.count);

  int target = 0;
  Config c(target, 100);
  c.store(50);
  printf("target %d\n", target);
  c.store(500);
  printf("target %d\n", target);

  Word w(0x1234);
  printf("word %x\n", w.whole());

  printf("slots %d %d\n", Pool::slots[0].id, Pool::slots[2].id);

  Pair p(1, 2), q(10, 20);
  Pair t = -(p + q) + 2 * q;
  printf("pair %d %d\n", t.x, t.y);
  printf("pair %d\n", (p + q).operator+(p).y);
  return 0;
}
