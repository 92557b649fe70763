// A function, a pointer to one and a member pointer have no elements: a
// subscript of one is refused (306), as an argument of "..." too.
int printf(const char *, ...);
struct M {
  int a;
};
int (*fp)(const char *, ...) = printf;
int M::*mp = &M::a;
int table[2];
int main() {
  printf("%d\n", printf[0]);  // expect T306
  printf("%d\n", fp[1]);  // expect T306
  int n = mp[0];  // expect T306
  return table[1];
}
