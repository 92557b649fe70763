// Blocks, loops, switches and labels.
int loop(int n) {
  int total = 0;
  for (int i = 0; i < n; i++) {
    // Odd i add nothing: n = 5 sums 0, 2 and 4.
    if (i % 2) continue;
    total += i;
  }
  while (total > 100) total -= 100;
  do { total++; } while (total < 3);
  switch (total) {
    case 1: total = 10; break;
    // The braces end inner's scope, so the jump to default skips no initialization.
    case 2: { int inner = total; total = inner * 2; } break;
    default: break;
  }
  if (total == 0) goto done;
  total--;
done:
  return total;
}
