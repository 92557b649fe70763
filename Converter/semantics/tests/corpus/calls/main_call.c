// ec++ only: g++ lets a program call main; EC++ refuses it.
int depth = 0;
int main() {
  if (depth++ < 2) return main();  // expect T293
  return 0;
}
