// A goto that jumps forward past the declaration of an object with an
// initializer or a destructor, into a block or within one; one into a
// block past a plain declaration is accepted.
struct Obj { int id; Obj(int v) : id(v) {} ~Obj() {} };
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
