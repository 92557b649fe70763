// Function names bound to the overload a pointer target asks for, and the
// messages when none fits (257) or when two pointers disagree (300).
int scale(int x) { return x; }
char scale(char c) { return c; }
char only(char c) { return c; }
int twice(int x) { return x + x; }
long wide(long x) { return x; }

int apply(int (*f)(int), int v) { return f(v); }

int main() {
  int (*p)(int) = scale;               // binds scale(int)
  char (*q)(char) = &scale;            // binds scale(char)
  p = scale;
  q = &scale;
  int (*r)(int) = only;                // expect T257
  p = only;                            // expect T257
  long (*w)(long) = wide;
  p = w;                               // expect T300
  return apply(scale, 1) + apply(twice, q('a')) + r(1);
}
