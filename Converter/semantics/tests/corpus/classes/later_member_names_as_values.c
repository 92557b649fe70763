// A data member declared below an inline body is a value there, though an
// outer type has its name. The other names of a member declaration (a
// constructor's initializers, parameters, a bit-field's width) hide no
// type.
typedef int Count;
typedef int Width;
struct Base { int b; Base(int v) : b(v) {} };
struct Tally : Base {
  int next() { return Count + 1; }
  Tally() : Base(2), Count(0), bits(1) { Width w = 4; Base* p = this; p->b = w; }
  int Count;
  int bits : Width(3);
  void set(Width w) { Width v = w; bits = v; }
  void copy(const Tally& other) { Base* p = this; p->b = other.b; }
};
