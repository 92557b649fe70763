// Virtual calls made from constructors and destructors reach the function
// of the class whose part is being made or ended, including through a
// generated destructor.
extern "C" int printf(const char *, ...);
struct Base {
  int id;
  Base(int v) : id(v) { printf("Base %d\n", v); show(); }
  virtual ~Base() { printf("~Base %d\n", id); show(); }
  virtual void show() { printf("Base::show %d\n", id); }
};
struct Mid : Base {
  Mid(int v) : Base(v) { show(); }
  ~Mid() { printf("~Mid\n"); show(); }
  void show() { printf("Mid::show %d\n", id); }
};
struct Leaf : Mid {
  Leaf(int v) : Mid(v) {}
  void show() { printf("Leaf::show %d\n", id); }
};
int main() {
  { Mid m(1); }
  { Leaf l(2); }
  return 0;
}
