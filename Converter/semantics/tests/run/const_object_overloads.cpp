// Members chosen for a const object: through a const reference (a local
// and a parameter), a pointer to const and its dereference, both for an
// operator and for a named member; the const overload answers each. A
// const object is still made and ended by its constructor and destructor.
extern "C" int printf(const char *, ...);
class V {
public:
  V() : a(1) {}
  V(const V &o) : a(o.a + 1) { printf("copy\n"); }
  ~V() { printf("end %d\n", a); }
  int &operator[](int) { printf("plain\n"); return a; }
  const int &operator[](int) const { printf("const\n"); return a; }
  int get() { printf("get plain\n"); return a; }
  int get() const { printf("get const\n"); return a; }
  int a;
};
void viaReference(const V &v) { int x = v[0]; x += v.get(); printf("%d\n", x); }
int main() {
  V p;
  const V &cp = p;
  int y = cp[1];
  y += cp.get();
  const V *pp = &p;
  y += (*pp)[0];
  y += pp->get();
  viaReference(p);
  const V cv(p);
  y += cv[0];
  y += cv.get();
  printf("%d\n", y);
  return 0;
}
