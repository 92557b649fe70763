// switch with fall-through and default, goto and labels.
int main() {
  int total = 0;
  for (int k = 0; k < 6; ++k) {
    switch (k) {
      case 0:
        total += 1;
      case 1:
        total += 10;
        break;
      case 4:
        total += 100;
        break;
      default:
        total += 3;
    }
  }
  int tries = 0;
again:
  tries++;
  if (tries < 4) goto again;
  int result;
  result = (total + tries) & 255;
  return result;
}
