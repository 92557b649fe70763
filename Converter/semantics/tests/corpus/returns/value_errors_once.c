// An error in a returned value is given once: the value is walked before
// the return, and a value with an error makes no return variable.
struct Known { int v; };
int size_of_undefined() {
  return sizeof(struct Foo);            // expect T315
}
int in_a_sum(int n) {
  return n + sizeof(struct Foo);        // expect T315
}
long converted() {
  return sizeof(struct Foo);            // expect T315
}
int undefined_name() {
  return missing + 1;                   // expect T201
}
Known by_value() {
  Known k = { sizeof(struct Foo) };     // expect T315
  return k;
}
int after_an_error() {
  int a = sizeof(struct Foo);           // expect T315
  return a;
}
