// Loops without calls: a for whose continue must still run the step, a
// while, a do, nested breaks. The result is the exit status.
// expect exit 73
int main() {
  int total = 0;
  for (int i = 0; i < 10; i++) {
    if (i % 3 == 0) continue;        // the step still runs: no endless loop
    total += i;                      // 1 2 4 5 7 8: 27
  }
  int n = 5;
  while (n > 0) {
    n--;
    if (n == 2) continue;
    total += n;                      // 4 3 1 0: 8, total 35
  }
  do {
    total += 2;
  } while (total < 40);              // 41
  for (int a = 0; a < 4; a++) {
    for (int b = 0; b < 4; b++) {
      if (b > a) break;
      total += 2;                    // 1+2+3+4 rounds: 20, total 61
    }
  }
  for (;;) {
    total += 3;
    if (total > 70) break;           // 64 67 70 73
  }
  return total;
}
