// Pointers to functions that return pointers to functions or to arrays,
// held by every kind of variable: globals, a const global, locals, a local
// static, parameters of a function declared first and defined later,
// members of a class with a constructor, a static data member, and an
// array of them; one level deeper, a function returning such a pointer.
// The C declares each with its nested result named by a typedef, which
// sdcc reads.
extern "C" int printf(const char *, ...);
int addOne(int x) { return x + 1; }
int twice(int x) { return 2 * x; }
int grid[2][3] = { { 1, 2, 3 }, { 4, 5, 6 } };
int (*pick(int k))(int) { return k ? twice : addOne; }
int (*rowOf(int k))[3] { return &grid[k]; }
int (*(*globalPicker)(int))(int) = pick;
int (*(*const fixedPicker)(int))(int) = pick;
int (*(*rowPicker)(int))[3] = rowOf;
int (*(*pickers[2])(int))(int) = { pick, pick };
int apply(int (*(*p)(int))(int), int k, int v);
int apply(int (*(*p)(int))(int), int k, int v) { return p(k)(v); }
int (*(*pickerOf(int))(int))(int) { return pick; }
class Holder {
public:
  Holder(int (*(*p)(int))(int)) : picker(p) {}
  int run(int k, int v) { return picker(k)(v); }
  int (*(*picker)(int))(int);
  static int (*(*shared)(int))(int);
};
int (*(*Holder::shared)(int))(int) = pick;
int counted(int v) {
  static int (*(*kept)(int))(int) = pick;
  return kept(1)(v);
}
int main() {
  int (*(*local)(int))(int) = pick;
  int (*(*other)(int))(int);
  other = globalPicker;
  Holder h(pick);
  printf("local %d %d\n", local(0)(3), other(1)(3));
  printf("global %d %d %d\n", globalPicker(1)(4), fixedPicker(0)(4), pickers[1](1)(6));
  printf("row %d\n", (*rowPicker(1))[2]);
  printf("apply %d %d\n", apply(pick, 0, 9), apply(local, 1, 9));
  printf("member %d %d\n", h.run(1, 5), Holder::shared(0)(5));
  printf("deeper %d static %d\n", pickerOf(0)(1)(7), counted(8));
  return 0;
}
