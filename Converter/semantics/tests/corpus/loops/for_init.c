// The for-init's i lives in a block of its own around the loop.
int f() {
  int i = 5;
  for (int i = 0; i < 2; i++) { }
  return i;
}
