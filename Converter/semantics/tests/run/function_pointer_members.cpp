// Functions called through pointers held in data members: by the member's
// name inside a member function, through this->, an object, a reference,
// a pointer and a member of a member; the object is no argument of them.
extern "C" int printf(const char *, ...);
int twice(int v) { return 2 * v; }
int thrice(int v) { return 3 * v; }
struct Table {
  int (*op)(int);
};
class Holder {
public:
  Holder() : function_(twice) {}
  int call(int v) { return function_(v) + this->function_(v) + (*function_)(v); }
  int (*function_)(int);
  Table table;
};
int viaReference(Holder &h, int v) { return h.function_(v); }
int viaPointer(Holder *h, int v) { return h->function_(v) + h->table.op(v); }
int main() {
  Holder h;
  h.table.op = thrice;
  printf("%d %d %d\n", h.call(4), viaReference(h, 5), viaPointer(&h, 6));
  h.function_ = thrice;
  printf("%d %d\n", h.call(1), h.function_(7));
  return 0;
}
