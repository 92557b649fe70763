// A reference member bound in a constructor's initializer to a named
// constant, or to a conditional of two, holds the constant's own address
// (the C wrote &(1 ? 1 : 2) and no longer compiled).
extern "C" int printf(const char *, ...);
const int A = 1, B = 2;
struct Limits { static const int low = 3; static const int high = 4; };
const int Limits::low;
const int Limits::high;
struct Ref {
  const int &r;
  Ref(bool c) : r(c ? A : B) {}
  Ref(int which, bool c) : r(which ? (c ? Limits::low : Limits::high) : A) {}
};
struct Plain {
  const int &r;
  Plain();
};
Plain::Plain() : r(B) {}
int main() {
  Ref yes(true), no(false), low(1, true), high(1, false), other(0, true);
  Plain plain;
  printf("%d %d %d %d\n", &yes.r == &A, &no.r == &B, yes.r, no.r);
  printf("%d %d %d\n", &low.r == &Limits::low, &high.r == &Limits::high, &other.r == &A);
  printf("%d %d\n", &plain.r == &B, plain.r);
  return 0;
}
