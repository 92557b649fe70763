// The heap: single objects, arrays of int, a typedef of an array
// allocated with new, delete of null in both forms (arrays of pointers and
// other wide elements: heap_pointer_arrays.cpp). Also run under
// valgrind (E2E.HeapProgramsUnderValgrind): the count header in front of
// each array must lie inside its allocation and be read back from there.
// sdcc cannot build: the cast of new Row[2] to a pointer to an array
extern "C" int printf(const char *format, ...);

typedef int Row[3];

int total(const int *values, int count) {
  int sum = 0;
  for (int i = 0; i < count; ++i) sum += values[i];
  return sum;
}

int main() {
  int k = 4;
  int *one = new int;
  *one = 7;
  int *squares = new int[k];
  for (int i = 0; i < k; ++i) squares[i] = i * i;
  int *five = new int(5);
  const int *fixed = new const int(11);
  printf("%d %d %d %d\n", *one, total(squares, k), *five, *fixed);

  // Rows of a typedef: new Row gives the first element of three.
  int *row = new Row;
  for (int i = 0; i < 3; ++i) row[i] = 10 * i;
  int (*grid)[3] = new Row[2];
  grid[1][2] = 12;
  printf("%d %d\n", total(row, 3), grid[1][2]);

  // A count with a side effect is read once.
  int used = 0;
  char *text = new char[++used + 4];
  text[4] = 'x';
  printf("%d %c\n", used, text[4]);

  int *none = 0;
  delete none;
  delete [] none;
  delete one;
  delete [] squares;
  delete five;
  delete fixed;
  delete [] row;
  delete [] grid;
  delete [] text;
  printf("done\n");
  return 0;
}
