// Classes defined inside a class with a base of their own: named, with
// each derivation word and none, from an outer class and from a sibling,
// declared first and defined after; and a bit field of the same shape.
extern "C" int printf(const char *, ...);
struct Base { int b; Base() : b(3) {} int twice() const { return 2 * b; } };
class Outer {
public:
  struct Plain : Base { int p; };
  class Kept : public Base { public: int k; Kept() : k(4) {} };
  struct Late;
  struct Late : public Kept { int l; };
  class Hidden : private Base { public: int get() const { return twice(); } };
  struct Bits { unsigned low : 3; unsigned : 2; unsigned high : 3; };
};
int main() {
  Outer::Plain p; p.p = 1;
  Outer::Late l; l.l = 5;
  Outer::Hidden h;
  Outer::Bits bits; bits.low = 5; bits.high = 2;
  printf("%d %d %d %d %d %d %d\n", p.b + p.p, l.b, l.k, l.l, h.get(), bits.low, bits.high);
  return 0;
}
