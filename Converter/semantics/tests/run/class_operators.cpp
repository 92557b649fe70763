// User operators as members and as non-members, references as parameters
// and results, and an operator returning a reference used in a chain.
extern "C" int printf(const char *, ...);

struct Vec {
  int x, y;
  Vec &operator+=(const Vec &o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  // Returning the object by reference lets main chain another operator onto the result: a goes
  // from 4,6 to 8,12 and then, with b added, to 11,16.
  Vec &operator*=(int k) {
    x *= k;
    y *= k;
    return *this;
  }
  bool operator==(const Vec &o) const { return x == o.x && y == o.y; }
  int operator[](int i) const { return i == 0 ? x : y; }
  Vec &operator++() {
    ++x;
    ++y;
    return *this;
  }
  int operator()(int a, int b) const { return a * x + b * y; }
};

int dot(const Vec &a, const Vec &b) { return a.x * b.x + a.y * b.y; }
bool operator!=(const Vec &a, const Vec &b) { return !(a == b); }
int operator*(const Vec &a, const Vec &b) { return dot(a, b); }

// Returns a reference to one of the caller's own objects, so the result can be assigned to; a tie
// goes to a.
Vec &larger(Vec &a, Vec &b) {
  if (dot(a, a) >= dot(b, b)) return a;
  return b;
}

void reset(Vec &v, int to) {
  v.x = to;
  v.y = to;
}

int main() {
  Vec a;
  a.x = 1;
  a.y = 2;
  Vec b;
  b.x = 3;
  b.y = 4;
  a += b;
  printf("a %d %d\n", a.x, a.y);
  (a *= 2) += b;
  printf("a %d %d [0] %d [1] %d\n", a.x, a.y, a[0], a[1]);
  ++b;
  printf("b %d %d call %d\n", b.x, b.y, b(2, 3));
  printf("eq %d ne %d dot %d star %d\n", a == b, a != b, dot(a, b), a * b);
  // The squared lengths are 377 for a and 41 for b, so the write lands in a.x and b is untouched.
  larger(a, b).x = 100;
  printf("after larger %d %d\n", a.x, b.x);
  reset(b, 7);
  Vec &r = b;
  r += a;
  printf("r %d %d same %d\n", r.x, r.y, &r == &b);
  return a == b ? 1 : 0;
}
