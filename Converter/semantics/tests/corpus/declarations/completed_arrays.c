// Arrays declared without a bound and with one: one object, in either
// order, at file scope, for a table of structures, with a list that fixes
// the bound, for a static data member, and through extern declarations in
// functions before and after the definition; a scalar declared extern
// after its definition.
struct Entry { int key; int value; };

extern int t[];
int t[2];
int u[3];
extern int u[];
extern const struct Entry entries[];
const struct Entry entries[4] = { { 1, 2 }, { 3, 4 } };
extern int v[];
int v[] = { 1, 2, 3 };
extern int w[2];
int w[] = { 4, 5 };
extern int grid[][3];
int grid[2][3];
static char names[3];
extern char names[];
int x;
extern int x;

class Table {
 public:
  static int rows[];
  static int columns[2];
};
int Table::rows[3];
int Table::columns[] = { 6, 7 };

int early() {
  extern int late[];
  return late[1];
}
int late[2];
int after() {
  extern int t[];
  return t[0] + u[1];
}
int sizes() { return (int)sizeof t + (int)sizeof entries + (int)sizeof v + (int)sizeof Table::rows; }
