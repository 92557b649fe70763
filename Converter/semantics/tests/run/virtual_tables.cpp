// Classes with virtual functions over three levels: every constructor and
// destructor, the generated destructor too, stores its own class's table
// pointer, and objects of each level are made and ended in order.
extern "C" int printf(const char *, ...);
struct Base {
  int id;
  Base(int v) : id(v) { printf("Base %d\n", id); }
  virtual ~Base() { printf("~Base %d\n", id); }
  virtual void show() {}
};
struct Mid : Base {
  Mid(int v) : Base(v) { printf("Mid %d\n", id); }
  ~Mid() { printf("~Mid %d\n", id); }
  void show() {}
};
struct Leaf : Mid {
  Leaf(int v) : Mid(v) {}
  virtual void extra() {}
};
int main() {
  { Mid m(1); }
  { Leaf l(2); Base b(3); }
  return 0;
}
