// A label that jumps past an initialization in its block.
void f(int x) {
  switch (x) {
    case 0:
      int a = 1;
      int b;
    case 1:                           // expect T276
      b = a;
      break;
    default:                          // expect T275
      break;
  }
}
