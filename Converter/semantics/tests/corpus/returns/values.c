// A return's value against the function's type.
void nothing() {
  return 1;                           // expect T270
}
int number() {
  return;                             // expect T269
}
void done() { return; }
void forward(int x) { return (void)x; }
