// A continue of a for goes to a label before the step.
int f(int n) {
  int t = 0;
  for (int i = 0; i < n; i++) {
    if (i == 2) continue;
    t += i;
  }
  return t;
}
