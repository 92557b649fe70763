// A fixed-capacity string builder with operator overloads, a nested
// iterator class that reads the builder's private buffer, conversion to
// const char *, a friend comparison and chained calls returning references.
// sdcc cannot build: the iterator is returned by value ("Function cannot return aggregate")
extern "C" int printf(const char *, ...);
class Builder {
public:
  enum { Capacity = 24 };
  class Iter {
  public:
    Iter(const Builder &b, int at) : owner(b), at(at) {}
    bool more() const { return at < owner.len; }
    char next() { return owner.buf[at++]; }
  private:
    const Builder &owner;
    int at;
  };
  Builder() : len(0) { buf[0] = 0; }
  Builder &operator<<(const char *s) { while (*s && len < Capacity - 1) buf[len++] = *s++; buf[len] = 0; return *this; }
  Builder &operator<<(int v) {
    char tmp[8]; int n = 0; bool neg = v < 0; unsigned u = neg ? -v : v;
    do { tmp[n++] = (char)('0' + u % 10); u /= 10; } while (u);
    if (neg) tmp[n++] = '-';
    while (n && len < Capacity - 1) buf[len++] = tmp[--n];
    buf[len] = 0;
    return *this;
  }
  operator const char *() const { return buf; }
  Iter begin() const { return Iter(*this, 0); }
  friend bool operator==(const Builder &a, const Builder &b);
  int len;
private:
  char buf[Capacity];
};
bool operator==(const Builder &a, const Builder &b) {
  if (a.len != b.len) return false;
  for (int i = 0; i < a.len; ++i) if (a.buf[i] != b.buf[i]) return false;
  return true;
}
int main() {
  Builder b, c;
  b << "t=" << -42 << ";n=" << 7;
  c << "t=-42;n=7";
  const char *text = b;
  printf("%s %d %d\n", text, b.len, (int)(b == c));
  int digits = 0;
  for (Builder::Iter it = b.begin(); it.more();) { char ch = it.next(); if (ch >= '0' && ch <= '9') ++digits; }
  c << " and a very long tail that is cut";
  printf("%d %d %s\n", digits, c.len, (const char *)c);
  return 0;
}
