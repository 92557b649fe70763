// A reference to a function declared in a block and bound to a pointer to
// a function, refused as C++ refuses it (300: a pointer's value is no
// function): the mutation run once found it ending the translator with a
// negative shift in the scope's overload index.
int addOne(int x) { return x + 1; }
int (*handler)(int) = addOne;
int (*&handlerSlot())(int) { return handler; }
int main() {
  int (&kept)(int) = handlerSlot();     // expect T300
  int (&held)(int) = handler;           // expect T300
  return handler(4);
}
