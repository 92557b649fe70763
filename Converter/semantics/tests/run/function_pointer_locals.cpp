// Local function pointers in blocks within blocks (a loop's body, an if's
// block, a switch case) and in the blocks after them: plain, const, an
// array of them, one returning a function pointer and one returning a
// pointer to an array. The C declares each by a typedef written in front
// of the function, since sdcc loses such a pointer declared in a block
// within a block when a later block declares one with its parameter list.
extern "C" int printf(const char *, ...);
int addOne(int x) { return x + 1; }
int twice(int x) { return 2 * x; }
int grid[2][3] = { { 1, 2, 3 }, { 4, 5, 6 } };
int (*pick(int k))(int) { return k ? twice : addOne; }
int (*rowOf(int k))[3] { return &grid[k]; }
int run(int k) {
  int total = 0;
  for (int i = 0; i < 3; i++) {
    int (*step)(int) = i % 2 ? twice : addOne;
    total += step(i);
  }
  if (k > 0) {
    int (*const fixed)(int) = twice;
    total += fixed(k);
  }
  switch (k) {
  case 1: {
    int (*table[2])(int) = { addOne, twice };
    total += table[1](5);
    break;
  }
  default:
    break;
  }
  {
    int (*(*picker)(int))(int) = pick;
    int (*(*rows)(int))[3] = rowOf;
    total += picker(1)(10) + (*rows(1))[2];
  }
  return total;
}
int main() {
  printf("run %d %d\n", run(0), run(1));
  return 0;
}
