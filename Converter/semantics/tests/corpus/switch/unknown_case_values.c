// Case values the translator cannot compute are left to the C compiler.
int f(int x) {
  switch (x) {
    case sizeof(int): return 1;
    case sizeof(long): return 2;
    case 0: return 3;
  }
  return 0;
}
