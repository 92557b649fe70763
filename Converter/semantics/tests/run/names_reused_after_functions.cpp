// Names that one function declares as parameters, locals and local types
// and that later functions, member functions and the file use again: each
// later use binds to what is visible where it stands (the file's object,
// a member, its own parameter), never to an earlier function's. A local
// class copied by its generated members after its function's typedef
// and enumerator shadowed the file's.
// sdcc cannot build: a class object is passed by value ("SDCC cannot pass structure")
extern "C" int printf(const char *, ...);

int n = 7;
typedef long Width;
enum { K = 40 };

int first(int n) {
  int total = n;
  { int n = 2; total += n; }
  return total;
}

int second() { return n + first(1); }

struct Counter {
  int n;
  Counter(int start) : n(start) { }
  int twice() const { return n * 2; }
  int outer() const { return ::n; }
};

int third(Counter c, int k) {
  typedef char Width;
  enum { K = 3 };
  struct Cell {
    Width w;
    int k() const { return K; }
  };
  Cell a;
  a.w = (Width)k;
  Cell b = a;
  Cell d;
  d = b;
  return c.twice() + d.w + d.k() + (int)sizeof(Width);
}

int fourth(int k) {
  Width wide = 100000L;
  return (int)(wide / 1000) + K + k + n;
}

int main() {
  Counter c(5);
  printf("%d %d %d\n", first(3), second(), c.outer());
  printf("%d %d\n", third(c, 4), fourth(1));
  return 0;
}
