// A reference that is not to const binds no rvalue: a lone candidate taking
// one by `int &` is refused where the argument is, and a `const int &`
// overload is chosen over it (the call's value shows which).
int bump(int &v) { return ++v; }
int which(int &) { return 1; }
int which(const int &) { return 2; }
int twice(int);
int scale(int &, int);

int main() {
  int x = 1;
  int a[2] = {1, 2};
  bump(x + 1);          // expect T253
  bump(-x);             // expect T253
  bump(x++);            // expect T253
  bump(4);              // expect T253
  bump(twice(x));       // expect T253
  scale(x * 2, 3);      // expect T253
  int lv = which(x) + which(a[1]) + bump(x) + bump(a[0]);
  int rv = which(x + 1) + which(x--) + which(3);
  return lv + rv;
}
