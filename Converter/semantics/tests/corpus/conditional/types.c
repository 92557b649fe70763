// The two values of a conditional need a common type.
int f(int c, char *p) {
  int a;
  char *q;
  long l;
  a = c ? 1 : 2L;
  q = c ? p : 0;
  l = c ? p : 1.5;                    // expect T294
  return p ? a : 0;
}
