// Local constants read only by value: the C declaration keeps them with
// their values (an array bound needs one), though C reads none of them.
// expect exit 6
extern "C" int printf(const char *, ...);

int main() {
  const int size = 4;
  const int step = 3;
  int cells[size];
  for (int i = 0; i < size; i++) cells[i] = i * step;
  printf("%d %d\n", cells[size - 1], size * step);
  return cells[2];
}
