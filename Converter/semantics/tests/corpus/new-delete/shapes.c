// ec++ only: the lowered trees of new and delete.
typedef int Row[3];
void f(int k, const int *fixed) {
  int *one = new int;
  int *counted = new int[k];
  int *literal = new int[4];
  int *five = new int(5);
  const char **text = new (const char *);
  char *const *locked = new (char *const)(0);
  int *row = new Row;
  delete one;
  delete [] counted;
  delete fixed;
}
