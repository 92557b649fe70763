// A member function called on a conditional of class type: each branch's
// object is made once, only the chosen one, with and without inline calls
// expanded (a simple inline member, one defined outside its class, one
// returning a reference to the object, a member of a member).
// sdcc cannot build: the conditional's object is returned by value
extern "C" int printf(const char *, ...);

struct F {
  int v;
  F(int x) : v(x) { printf("F(%d)\n", x); }
  F(const F &o) : v(o.v) { printf("F copy %d\n", v); }
  ~F() { printf("~F %d\n", v); }
  int get() const { return v; }
  int later() const;
  int add(int k) { return v + k; }
  F &self() { return *this; }
};

inline int F::later() const { return v * 2; }

struct G {
  F f;
  G(int x) : f(x) {}
};

int main() {
  int c = 1;
  F x(5), y(6);
  printf("%d\n", (c ? F(32) : F(33)).get());
  printf("%d\n", (c ? F(34) : F(35)).later());
  printf("%d\n", (c ? F(36) : F(37)).add(1));
  printf("%d\n", (c ? F(38) : y).get());
  printf("%d\n", (c ? F(39) : F(40)).self().get());
  printf("%d\n", (c ? G(41) : G(42)).f.get());
  printf("%d\n", (c ? x : y).get());
  c = 0;
  int v = (c ? F(43) : F(44)).get();
  printf("%d\n", v);
  return 0;
}
