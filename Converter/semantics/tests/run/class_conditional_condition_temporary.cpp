// A class-valued conditional whose condition makes a class temporary,
// copied into a new object: the conditional's result is destroyed once.
// sdcc cannot build: its functions return class objects by value
// ("Function cannot return aggregate")
extern "C" int printf(const char *, ...);
int made = 0, ended = 0;
struct F {
  int v;
  F(int x) : v(x) { ++made; }
  F(const F &o) : v(o.v) { ++made; }
  ~F() { ++ended; }
  bool operator<(const F &o) const { return v < o.v; }
};
F operator/(const F &a, const F &b) { return F(a.v / b.v); }
int main() {
  F value(100);
  {
    F g = value < F(1) ? F(1) : value / F(2);
    printf("%d made %d ended %d\n", g.v, made, ended);
  }
  {
    F g = value < F(1000) ? F(1) : value / F(2);
    printf("%d made %d ended %d\n", g.v, made, ended);
  }
  printf("made %d ended %d\n", made, ended);
  return made == ended + 1 ? 0 : 1;
}
