// Member pointers to operator functions: the pointer holds the operator's
// function, called through the pointer like any member function.
extern "C" int printf(const char *, ...);

struct Acc {
  int v;
  // Adds one so the result differs from a plain copy: assigning from 5 stores 6.
  Acc &operator=(const Acc &o) { v = o.v + 1; return *this; }
  Acc &operator+=(int n) { v += n; return *this; }
  int operator()(int a, int b) const { return v * a + b; }
  bool operator==(const Acc &o) const { return v == o.v; }
  virtual int operator[](int i) const { return v - i; }
};

typedef Acc &(Acc::*Assign)(const Acc &);
typedef Acc &(Acc::*Add)(int);
// The trailing const is part of the type, matching the const operator it points to.
typedef int (Acc::*Call)(int, int) const;
typedef bool (Acc::*Same)(const Acc &) const;
typedef int (Acc::*Index)(int) const;

int main() {
  Assign assign = &Acc::operator=;
  // The second entry is a null member pointer, so it may be compared but not called.
  Add adds[2] = { &Acc::operator+=, 0 };
  Call call = &Acc::operator();
  Same same = &Acc::operator==;
  Index index = &Acc::operator[];
  Acc p, q;
  p.v = 1;
  q.v = 5;
  (p.*assign)(q);
  (p.*adds[0])(10);
  // p.v is 5 + 1 + 10 = 16, so this prints 16, 16 * 2 + 3 = 35, 0 and 5 - 2 = 3.
  printf("%d %d %d %d\n", p.v, (p.*call)(2, 3), (p.*same)(q) ? 1 : 0, (q.*index)(2));
  printf("%d\n", adds[1] == 0 ? 1 : 0);
  return 0;
}
