// Control flow around calls: a for whose step runs after a continue,
// break and continue inside a switch inside a loop, nested switches, goto
// forward and backward.
extern "C" int printf(const char *, ...);

int step(int i) { return i + 1; }

int classify(int n) {
  switch (n % 3) {
    case 0:
      switch (n % 2) {
        case 0: return 6;
        default: return 3;
      }
    case 1:
      return 1;
    default:
      break;
  }
  return 2;
}

int loopWithSwitch(int limit) {
  int sum = 0;
  for (int i = 0; i < limit; i = step(i)) {
    switch (i % 4) {
      case 0: continue;           // the step still runs
      case 1: sum += 10; break;   // leaves the switch only
      case 2: if (i > 8) break; sum += 100; break;
      default: sum += 1000;
    }
    if (sum > 5000) break;
  }
  return sum;
}

int countDown(int n) {
  int visits = 0;
again:
  visits++;
  if (--n > 0) goto again;        // backward
  if (visits > 100) goto done;    // forward, not taken
  visits += 1000;
done:
  return visits;
}

int main() {
  int i = 0, seen = 0;
  while (i < 10) {
    i = step(i);
    if (i % 2) continue;
    seen += i;
  }
  printf("while %d %d\n", i, seen);
  int j = 0;
  do {
    j = step(j);
    if (j == 3) continue;
    seen += classify(j);
  } while (j < 9);
  printf("do %d %d\n", j, seen);
  printf("switch %d %d\n", loopWithSwitch(12), loopWithSwitch(40));
  printf("goto %d %d\n", countDown(5), countDown(1));
  for (int k = 0; k < 7; k++) printf("%d", classify(k));
  printf("\n");
  return 0;
}
