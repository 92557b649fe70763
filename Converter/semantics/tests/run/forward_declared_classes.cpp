// Names classes, a union and a struct before their bodies, using them only through pointers and
// references until they are complete, then prints 13 4 5 1.
extern "C" int printf(const char *, ...);
class S;
class S;
union U;
struct Q *lastQ;
int sizeOfU(U *u);
class Outer {
public:
  class Inner;
  Inner *inner;
  int take(S &s, U &u);
};
class S {
public:
  int v;
};
union U {
  int i;
  char c;
};
struct Q {
  int q;
};
class Outer::Inner {
public:
  int w;
};
int sizeOfU(U *u) { return u->i; }
// Stands after the bodies of S, U and Inner because it reads their members; inner must already
// point to an object, here 3 + 4 + 6 = 13.
int Outer::take(S &s, U &u) { return s.v + u.i + inner->w; }
int main() {
  // L never gets a body, so only pointers to it can be declared.
  class L;
  L *none = 0;
  S s;
  s.v = 3;
  U u;
  u.i = 4;
  Q q;
  q.q = 5;
  lastQ = &q;
  Outer::Inner in;
  in.w = 6;
  Outer o;
  o.inner = &in;
  printf("%d %d %d %d\n", o.take(s, u), sizeOfU(&u), lastQ->q, none == 0);
  return 0;
}
