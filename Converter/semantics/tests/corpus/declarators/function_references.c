// A reference to a function declared in a block and bound to a pointer to
// a function, refused as C++ refuses it: the mutation run once found it
// ending the translator with a negative shift in the scope's overload index.
int addOne(int x) { return x + 1; }
int (*handler)(int) = addOne;
int (*&handlerSlot())(int) { return handler; }
int main() {
  int (&kept)(int) = handlerSlot();     // expect T387
  int (&held)(int) = handler;           // expect T387
  return handler(4);
}
