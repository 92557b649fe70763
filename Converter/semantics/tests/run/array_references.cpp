// References to arrays: parameters that take an array whole (with const
// added to its elements or not), a local bound to a row of a table, a
// member array filled through one, and a string literal's characters.
extern "C" int printf(const char *, ...);

struct Table {
  int cells[3];
};

static int first(int (&a)[4]) { return a[0]; }
static int total(const int (&a)[3]) { return a[0] + a[1] + a[2]; }
static void fill(int (&a)[3], int v) {
  for (int i = 0; i < 3; ++i) a[i] = v + i;
}
static int corner(const int (&m)[2][3]) { return m[1][2]; }

int main() {
  int four[4] = { 7, 2, 3, 4 };
  const int fixed[3] = { 10, 20, 30 };
  int (&same)[4] = four;
  same[1] = 9;
  const char (&text)[4] = "abc";
  Table t;
  fill(t.cells, 5);
  int m[2][3] = { { 1, 2, 3 }, { 4, 5, 6 } };
  int (&row)[3] = m[1];
  row[2] = 60;
  printf("%d %d %s\n", first(four), four[1], text);
  printf("%d %d %d %d\n", total(t.cells), total(fixed), corner(m), total(m[0]));
  return 0;
}
