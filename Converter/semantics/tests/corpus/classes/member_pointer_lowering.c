// The member-pointer values: a data member's offset and a virtual
// function's index, each a "_ptom" temporary made by three statements
// (its declaration, its constructor, the field).
struct V {
  int a;
  virtual int g() { return a; }
};

int main() {
  int V::*pm = &V::a;
  int (V::*pf)() = &V::g;
  V v;
  v.a = 2;
  return v.*pm - 2 + (pf == 0);
}
