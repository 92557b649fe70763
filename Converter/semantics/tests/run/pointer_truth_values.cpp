// Pointers, arrays, functions and member pointers stored, returned and passed as bools.
extern "C" int printf(const char *, ...);
struct Cell { int v; int get() const { return v; } };
int helper(int x) { return x; }
bool set(const int *p) { return p; }
int show(bool b) { return b ? 1 : 0; }
int pick(bool) { return 1; }
int pick(void *) { return 2; }
class Holder {
public:
  Holder(bool b) : on(b) {}
  bool on;
};
int main() {
  int x = 3, table[2] = {1, 2};
  int *p = &x, *q = 0;
  bool a = p, b = q, c = table, d = helper;
  // Cell::v is the first member, so m may hold offset zero and must still convert to true; only
  // none is null.
  int Cell::*m = &Cell::v, Cell::*none = 0;
  int (Cell::*g)() const = &Cell::get;
  bool e = m, f = none, h = g;
  bool list[3] = { p, q, 0 };
  Holder on(p), off = q;
  a = a && p;
  b = q;
  printf("%d %d %d %d %d %d %d\n", a, b, c, d, e, f, h);
  // pick(p) prints 2, because converting an int pointer to void * ranks above converting it to
  // bool.
  printf("%d %d %d %d %d\n", set(p), set(q), show(p), show(q), pick(p));
  printf("%d %d %d %d %d %d\n", list[0], list[1], list[2], on.on, off.on, table[1]);
  return 0;
}
