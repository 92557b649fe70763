// Derived-to-base conversions of pointers and references: the base part is
// laid out first, so the converted pointer is the object's own address,
// over one level or three; through initialisation, assignment, arguments,
// results, comparisons, a brace list and the object of an inherited member
// call.
extern "C" int printf(const char *, ...);
struct Root {
  int r;
  Root() : r(1) {}
  int root() const { return r * 10; }
  virtual int kind() const { return 0; }
};
struct Middle : Root {
  int m;
  Middle() : m(2) {}
  int kind() const { return 1; }
};
struct Leaf : Middle {
  int l;
  Leaf() : l(3) {}
  int kind() const { return 2; }
};

int readRoot(const Root *p) { return p->r + p->kind(); }
int readRootRef(Root &x) { return x.r * 100 + x.kind(); }
Root *asRoot(Leaf *p) { return p; }
Middle &asMiddle(Leaf &x) { return x; }
const Root *asConstRoot(const Middle *p) { return p; }

int main() {
  Leaf leaf;
  Middle middle;
  Leaf *pl = &leaf;
  Root *pr = &leaf;
  Middle *pm = pl;
  const Root *cr = pm;
  Root &rr = leaf;
  const Root &cref = middle;
  printf("init %d %d %d %d %d\n", pr->r, pm->m, cr->kind(), rr.kind(), cref.kind());
  pr = pm;
  pr = &middle;
  printf("assign %d %d\n", pr->kind(), pr->r);
  printf("args %d %d %d %d\n", readRoot(&leaf), readRoot(pm), readRootRef(leaf), readRootRef(*pl));
  printf("results %d %d %d\n", asRoot(pl)->kind(), asMiddle(leaf).m, asConstRoot(&middle)->kind());
  pr = pl;
  printf("compare %d %d %d %d\n", pr == pl, pl == pr, pr != pm, pm == &middle);
  Root *all[3] = {&leaf, &middle, pl};
  int sum = 0;
  for (int i = 0; i < 3; ++i) sum = sum * 10 + all[i]->kind();
  printf("list %d\n", sum);
  printf("inherited %d %d %d\n", leaf.root(), pl->root(), pm->root());
  return 0;
}
