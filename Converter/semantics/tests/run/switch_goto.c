// A switch inside a loop whose continue goes on with the loop, a default,
// fall-through, and gotos forward and backward. The result is the exit
// status.
// expect exit 50
int main() {
  int state = 0, steps = 0, acc = 0, k = 0;
  for (int round = 0; round < 12; round++) {
    switch (state) {
      case 0:
        state = 1;
        continue;                    // continues the for: round++ runs
      case 1:
        acc += 5;
      case 2:                        // falls through from 1
        acc += 1;
        state = 3;
        break;
      case 3:
        state = round % 2 ? 0 : 2;
        break;
      default:
        acc = 1000;
    }
    steps++;
  }
  if (steps != 11) goto wrong;
again:
  k++;
  if (k < 4) goto again;
  return acc + k * 7 + steps;
wrong:
  return 1;
}
