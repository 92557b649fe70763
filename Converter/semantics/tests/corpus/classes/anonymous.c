// Anonymous unions: only public data members, static at file scope; their
// members are names of the enclosing scope.
class Holder {
public:
  union { int i; char c; };
  int j;
  int get() { return i + j; }
};
static union { int a; long b; };
union { int g; char h; };   // expect T343
int use() {
  union { int x; char y; };
  x = 1;
  return x + a;
}
