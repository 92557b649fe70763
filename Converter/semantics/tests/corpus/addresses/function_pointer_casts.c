// A cast converts a function, or a pointer to one, to a pointer to a
// function of another type; of a name of several overloads it takes only
// the one of the target's type. Without a cast the types must agree.
typedef int *(*Passer)(int *);
int *pass(int *p);
int twice(int x);
long twice(long x);
void use() {
  void (*plain)() = (void (*)())pass;
  void (*direct)() = pass;  // expect T257
  Passer back = plain;  // expect T300
  Passer again = (Passer)plain;
  void (*none)() = (void (*)())twice;  // expect T257
  int (*one)(int) = (int (*)(int))twice;
  long (*other)(long) = (long (*)(long))&twice;
  void (*cast)() = (void (*)())one;
}
