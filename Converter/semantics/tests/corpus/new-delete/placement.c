// ec++ only: the placement operator's size parameter is unsigned int here
// and size_t under g++, so no one source serves both.
void *operator new(unsigned int size, void *where);
class C {
 public:
  C(int a, int b);
  int x;
};
char buf[8];
void f() {
  C *c = new (buf) C(1, 2);
}
