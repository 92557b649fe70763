// Members initialised from member function calls in a constructor's list:
// declared later, a base's, static, virtual (the class's own is called).
extern "C" int printf(const char *, ...);
class Base {
public:
  Base() : seed(5) {}
  int twice(int v) const { return v * 2; }
  virtual int kind() const { return 1; }
  int seed;
};
class Counter : public Base {
public:
  Counter() : hits(base()), scaled(twice(seed)), own(kind()), next(after(hits)) {}
  Counter(int start);
  int base() const { return 4; }
  int after(int v) { return v + 1; }
  static int fixed() { return 9; }
  virtual int kind() const { return 2; }
  int hits, scaled, own, next;
};
Counter::Counter(int start) : hits(after(start)), scaled(twice(hits)), own(fixed()), next(this->base()) {}
class Solo { public: Solo() : k(kind()) {} virtual int kind() const { return 3; } int k; };
int main() {
  Counter a, b(10);
  Solo solo;
  printf("%d %d %d %d / %d %d %d %d / %d\n", a.hits, a.scaled, a.own, a.next, b.hits, b.scaled, b.own, b.next, solo.k);
  return 0;
}
