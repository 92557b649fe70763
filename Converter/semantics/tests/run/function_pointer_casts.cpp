// Casts between pointers to functions of other types: of a function, of a
// pointer variable, of one overload of a set, and back to the type the
// function has before it is called.
extern "C" int printf(const char *, ...);
typedef int *(*Passer)(int *);
typedef void (*Plain)();
int *pass(int *p) { return p + 1; }
int twice(int x) { return 2 * x; }
long twice(long x) { return 20 * x; }
int main() {
  int v[2] = { 1, 5 };
  Plain plain = (void (*)())pass;
  Plain other = (Plain)(int (*)(int))twice;
  long (*wide)(long) = (long (*)(long))&twice;
  int (*back)(int) = (int (*)(int))other;
  printf("%d %d %d\n", *((Passer)plain)(v), back(4), (int)wide(5));
  printf("%d\n", ((Passer)plain)(v) == v + 1);
  return 0;
}
