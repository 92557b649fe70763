// The global allocation functions called by name (also the array forms
// and with ::) reach the built-in ones, beside a file-scope placement form
// and from a class whose own operator new hands on to the global one.
extern "C" int printf(const char *, ...);
#ifdef __GNUG__
typedef __SIZE_TYPE__ alloc_size;
#else
typedef unsigned int alloc_size;
#endif
void *operator new(alloc_size, void *where) { return where; }
struct Rec {
  int a;
  static int taken;
  void *operator new(alloc_size n) { ++taken; return ::operator new(n); }
  void operator delete(void *p) { --taken; ::operator delete(p); }
};
int Rec::taken = 0;
int main() {
  int *raw = (int *)operator new(2 * sizeof(int));
  raw[0] = 4; raw[1] = raw[0] * 3;
  char *row = (char *)::operator new[](3);
  row[0] = 'o'; row[1] = 'k'; row[2] = 0;
  Rec *r = new Rec;
  printf("%d %d %s %d\n", raw[0], raw[1], row, Rec::taken);
  operator delete(raw);
  ::operator delete[](row);
  delete r;
  return Rec::taken;
}
