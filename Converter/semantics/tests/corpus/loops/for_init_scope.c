// The declaration of a for-init belongs to the loop: it is gone after it.
int f() {
  for (int i = 0; i < 3; i++) { }
  return i;                           // expect T201
}
