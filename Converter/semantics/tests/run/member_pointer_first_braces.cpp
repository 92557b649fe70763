// A brace list of objects whose class starts with a member pointer: the C
// struct starts with the member-pointer record, so each element's
// placeholder needs that record's braces too; the rest of the array is
// filled.
extern "C" int printf(const char *, ...);
struct Inner { int x; int y; };
struct WithMember { int Inner::*pm; int k; };
struct Nested { WithMember first; int n; };
int main() {
  Inner in;
  in.x = 1;
  in.y = 2;
  WithMember w;
  w.pm = &Inner::y;
  w.k = 3;
  Nested n;
  n.first = w;
  n.n = 4;
  WithMember members[3] = { w, w };
  Nested nests[2] = { n, n };
  printf("members %d %d %d\n", in.*(members[1].pm), members[1].k, members[2].k);
  printf("nests %d %d\n", in.*(nests[1].first.pm), nests[1].n);
  return 0;
}
