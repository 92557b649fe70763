// for, while and do loops with break and continue; the result is the exit status.
int main() {
  int sum = 0;
  for (int i = 0; i < 10; i++) {
    if (i == 3) continue;
    if (i == 8) break;
    sum += i;
  }
  int n = 0;
  while (n < 100) {
    n += 7;
    if (n > 50) break;
  }
  int d = 5;
  do {
    d--;
    if (d == 2) continue;
    sum += d;
  } while (d > 0);
  return sum + n;
}
