// The shapes of resolved calls: the function first, then the arguments,
// then copies of the defaults each converted to its parameter type; a call
// through a pointer to function keeps the pointer as its first son; an
// argument naming an overloaded function is bound to the overload that the
// function-pointer parameter asks for.
int box(int w, char h = 2, long d = 3) { return w * h * d; }
int scale(int x) { return x; }
char scale(char c) { return c; }
int apply(int (*f)(int), int v) { return f(v); }
int main() {
  int (*p)(int) = 0;
  int a;
  a = box(1);
  a = p(a);
  return apply(scale, a);
}
