// Below the first level a pointer converts only by added qualifiers, and a
// level that gains one needs const on every level above it: int ** goes
// to int const * const *, not to int const ** or void **; an array of
// arrays, or a pointer to an array, is no pointer to pointers. Such an
// overload is passed over for a void * one.
int rows(int **p) { return 1; }
int shared(const int **p) { return 1; }
int viewed(const int *const *p) { return 2; }
int marked(const int *volatile *p) { return 3; }
int pick(const int **p) { return 4; }
int pick(void *p) { return 5; }

int main() {
  int grid[2][4];
  int (*row)[4] = grid;
  int *cells[3];
  int **pp = cells;
  int r = rows(grid);               // expect T208
  r += rows(row);                   // expect T208
  r += shared(pp);                  // expect T208
  r += shared(cells);               // expect T208
  r += marked(pp);                  // expect T208
  const int **q = pp;               // expect T300
  int **g = grid;                   // expect T300
  r += viewed(pp) + viewed(cells) + rows(cells) + pick(pp);
  return r + (q != 0) + (g != 0);
}
