// A Q8.8 fixed-point value with the operators a control loop needs:
// unary minus, comparisons, compound assignments that return *this and
// chain, a friend operator*, operator[] on const and non-const objects,
// and operator().
// sdcc cannot build: operators return class objects by value ("Function
// cannot return aggregate")
extern "C" int printf(const char *, ...);

class Fix {
 public:
  Fix(int whole = 0) : raw(whole * 256) { printf("Fix(%d)\n", whole); }
  Fix(const Fix &o) : raw(o.raw) { printf("Fix copy %d\n", raw); }
  ~Fix() { printf("~Fix %d\n", raw); }
  Fix &operator=(const Fix &o) { printf("Fix %d = %d\n", raw, o.raw); raw = o.raw; return *this; }
  Fix operator-() const { Fix r; r.raw = -raw; return r; }
  bool operator==(const Fix &o) const { return raw == o.raw; }
  bool operator<(const Fix &o) const { return raw < o.raw; }
  Fix &operator+=(const Fix &o) { raw += o.raw; printf("+= -> %d\n", raw); return *this; }
  Fix &operator-=(const Fix &o) { raw -= o.raw; printf("-= -> %d\n", raw); return *this; }
  unsigned char operator[](int i) const { printf("const []\n"); return (unsigned char)(i ? raw >> 8 : raw); }
  unsigned char &operator[](int i) { printf("[]\n"); return bytes()[i]; }
  int operator()(int scale) const { return raw * scale / 256; }
  friend Fix operator*(const Fix &a, const Fix &b);
  int raw;
 private:
  unsigned char *bytes() { return parts; }
  unsigned char parts[2];
};

Fix operator*(const Fix &a, const Fix &b) {
  Fix r;
  r.raw = (int)(((long)a.raw * b.raw) / 256);
  return r;
}

int main() {
  Fix a(1), b(2), c(3);
  a += b += c;
  printf("a %d b %d c %d\n", a.raw, b.raw, c.raw);
  (a -= b) -= c;
  printf("a %d\n", a.raw);
  Fix n = -c;
  printf("n %d\n", n.raw);
  printf("eq %d %d lt %d %d\n", a == n, b == c, n < a, a < n);
  Fix p = b * c;
  printf("p %d\n", p.raw);
  Fix q = b * 2;
  printf("q %d call %d\n", q.raw, q(10));
  const Fix k(1);
  printf("k[1] %d k[0] %d\n", k[1], k[0]);
  q[0] = 9;
  q[1] = 1;
  printf("q parts %d %d\n", q[0], q[1]);
  return 0;
}
