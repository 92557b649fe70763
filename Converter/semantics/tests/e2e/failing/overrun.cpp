// Writes one element past a heap array and never frees another: the output
// matches g++, valgrind finds both.
extern "C" int printf(const char *format, ...);
int main() {
  int *values = new int[2];
  values[2] = 5;
  int *kept = new int[3];
  kept[0] = 1;
  printf("%d\n", kept[0]);
  delete [] values;
  return 0;
}
