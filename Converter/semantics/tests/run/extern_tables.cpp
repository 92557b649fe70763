// Tables declared extern without a bound, as a firmware header declares
// them, and defined later with one (or with a list that fixes it); tables
// defined first and declared extern again; a static data member whose
// bound comes with its definition; extern declarations inside functions
// before and after the definition. Every table is walked by its element
// count, taken with sizeof after the definition.
extern "C" int printf(const char *format, ...);

struct Step {
  int port;
  int value;
};

extern const Step steps[];
extern unsigned char codes[];
extern int levels[];
extern int grid[][3];

int sumLate();

const Step steps[4] = {{1, 10}, {2, 20}, {3, 30}, {4, 40}};
unsigned char codes[5] = {'a', 'b', 'c', 'd', 'e'};
int levels[] = {7, 8, 9};
int grid[2][3] = {{1, 2, 3}, {4, 5, 6}};

int early[3] = {11, 12, 13};
extern int early[];
static int hidden[2] = {21, 22};
extern int hidden[];

class Table {
 public:
  static int entries[];
  static int fixed[2];
  static int count();
};
int Table::entries[6];
int Table::count() { return sizeof entries / sizeof entries[0]; }
int Table::fixed[] = {31, 32};

int sumEarly() {
  extern int early[];
  int sum = 0;
  for (int i = 0; i < 3; i++) sum += early[i];
  return sum;
}

int main() {
  int n = (int)(sizeof steps / sizeof steps[0]);
  printf("steps %d:", n);
  for (int i = 0; i < n; i++) printf(" %d=%d", steps[i].port, steps[i].value);
  printf("\n");
  n = (int)(sizeof codes / sizeof codes[0]);
  printf("codes %d: ", n);
  for (int i = 0; i < n; i++) printf("%c", codes[i]);
  printf("\n");
  n = (int)(sizeof levels / sizeof levels[0]);
  printf("levels %d: %d %d %d\n", n, levels[0], levels[1], levels[2]);
  int rows = (int)(sizeof grid / sizeof grid[0]);
  int columns = (int)(sizeof grid[0] / sizeof grid[0][0]);
  printf("grid %d rows, %d per row, last %d\n", rows, columns, grid[1][2]);
  int earlyCount = (int)(sizeof early / sizeof early[0]);
  int hiddenCount = (int)(sizeof hidden / sizeof hidden[0]);
  printf("early %d, hidden %d: %d %d\n", earlyCount, hiddenCount, hidden[0], hidden[1]);
  for (int i = 0; i < Table::count(); i++) Table::entries[i] = i * i;
  int fixedCount = (int)(sizeof Table::fixed / sizeof Table::fixed[0]);
  printf("entries %d, last %d; fixed %d: %d %d\n", Table::count(), Table::entries[5], fixedCount, Table::fixed[0],
         Table::fixed[1]);
  printf("sums %d %d\n", sumEarly(), sumLate());
  return n;
}

int sumLate() {
  extern int late[];
  return late[0] + late[1];
}
int late[2] = {40, 2};
