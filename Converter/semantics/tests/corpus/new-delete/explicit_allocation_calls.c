// The global allocation functions called by name take what their
// parameters take: a pointer for operator delete, a size for operator new,
// one argument each; the result of operator new is a void pointer.
struct K { int v; };
int use() {
  K k;
  operator delete(5);  // expect T208
  ::operator delete(k);  // expect T208
  void *p = operator new(k);  // expect T208
  int *q = operator new(4);  // expect T300
  operator delete(p, p);  // expect T290
  ::operator new[]();  // expect T290
  char *row = (char *)operator new[](3);
  operator delete[](row);
  return q != 0;
}
