// Arrays of const class objects made by the default constructor, at file
// scope, in a function and as a local static, read through const members.
extern "C" int printf(const char *format, ...);

int made = 0;
class Cell {
  int id;
public:
  Cell() : id(++made) { printf("make %d\n", id); }
  ~Cell() { printf("end %d\n", id); }
  int get() const { return id; }
};

const Cell table[2];

int sum(const Cell *row, int n) {
  int total = 0;
  for (int i = 0; i < n; ++i) total += row[i].get();
  return total;
}

int main() {
  const Cell local[3];
  printf("%d %d\n", sum(table, 2), sum(local, 3));
  static const Cell kept[2][2];
  printf("%d\n", kept[1][1].get());
  return 0;
}
