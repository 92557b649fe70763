// A goto that jumps forward past the declaration of an object with an
// initializer, a constructor or a destructor, into a block or within one;
// one into a block past a plain declaration is accepted, also of a struct
// of scalars (its base one too) or an array of them without an initializer.
struct Obj { int id; Obj(int v) : id(v) {} ~Obj() {} };
struct Plain { int x; char c; };
struct More : Plain { int y; };
struct Made { int x; Made() : x(1) {} };
struct Ended { int x; ~Ended() {} };
int f(int v) {
  if (v) goto inside;     // expect error
  {
    Obj o(1);
    int n = 2;
  inside:
    v = 3;
  }
  goto past;              // expect error
  int k = 4;
past:
  goto fine;
  {
    int plain;
  fine:
    plain = 1;
  }
  return v;
}
int g(int v) {
  if (v) goto plain;
  {
    Plain p;
    More m[2];
  plain:
    v = 3;
  }
  if (v) goto made;       // expect error
  {
    Made d;
  made:
    v = 4;
  }
  if (v) goto ended;      // expect error
  {
    Ended e;
  ended:
    v = 5;
  }
  if (v) goto copied;     // expect error
  {
    Plain q = Plain();
  copied:
    v = 6;
  }
  return v;
}
