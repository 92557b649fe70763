// A continue inside a switch continues the loop around the switch.
int f(int n) {
  int t = 0;
  for (int i = 0; i < n; i++) {
    switch (i % 3) {
      case 0: continue;
      case 1: t += 2; break;
      default: break;
    }
    t++;
  }
  while (t > 10) {
    switch (t) { case 11: t -= 2; continue; }
    t--;
  }
  return t;
}
