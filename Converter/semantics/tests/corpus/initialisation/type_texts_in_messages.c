// A message names a type as a declaration reads it: bounds in their order,
// qualifiers in front of what they qualify, a pointer to a function or an
// array with its declarator in parentheses.
struct Cell { int v; int get(int) const; };
int grid[2][4];
const char *const name = 0;
int (*pick)(int);
int Cell::*member;
int (Cell::*getter)(int) const;
volatile int *const *rows;
int (*line)[4];
void f() {
  int *flat = grid;          // expect T300
  double d = name;           // expect T302
  d = pick;                  // expect T302
  d = member;                // expect T302
  d = getter;                // expect T302
  char **c = rows;           // expect T300
  int (*other)[3] = line;    // expect T300
  Cell *cell = &grid[0];     // expect T300
}
