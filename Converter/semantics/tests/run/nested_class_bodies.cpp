// Nested classes' inline bodies see the enclosing classes complete.
// sdcc cannot build: a class object is returned by value.
extern "C" int printf(const char *, ...);
class Frame {
public:
  class Builder {
  public:
    Builder(int k) : n(k), probe(Frame(k + 1).len) {}
    Frame build() const { return Frame(n); }
    int lenOf(const Frame &f) const { return f.len + f.twice(); }
    Frame *make() const { return new Frame(n); }
    struct Part {
      int size(const Builder &b) const { return b.build().len + Frame(1).len; }
      int local() const { struct L { int get() const { return Frame(9).len; } }; L l; return l.get(); }
    };
    int n, probe;
  };
  explicit Frame(int n) : len(n) {}
  int twice() const { return 2 * len; }
  int len;
};
int main() {
  Frame::Builder b(4);
  Frame f = b.build();
  Frame *p = b.make();
  Frame::Builder::Part part;
  printf("%d %d %d %d %d %d\n", f.len, b.lenOf(f), p->len, b.probe, part.size(b), part.local());
  delete p; return 0;
}
