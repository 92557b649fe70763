// Arrays of pointers allocated without parentheses around the type:
// "new Shape *[n]" is an array of n pointers, as in C++ (the pointer
// declarator belongs to the new type); pointers to pointers, const
// pointees, a single pointer object and a two-dimensional array of
// pointers.
// sdcc cannot build: the cast to a pointer to an array of pointers
// ("illegal cast (cast cannot be aggregate)")
extern "C" int printf(const char *, ...);

struct Shape {
  int sides;
  Shape(int s) : sides(s) { printf("Shape %d\n", s); }
  ~Shape() { printf("~Shape %d\n", sides); }
};

int total(Shape *const *shapes, int n) {
  int sum = 0;
  for (int i = 0; i < n; i++) sum += shapes[i]->sides;
  return sum;
}

int main() {
  int n = 3;
  Shape **shapes = new Shape *[n];
  for (int i = 0; i < n; i++) shapes[i] = new Shape(i + 3);
  printf("total %d\n", total(shapes, n));

  const Shape **views = new const Shape *[n];
  for (int i = 0; i < n; i++) views[i] = shapes[n - 1 - i];
  printf("first view %d\n", views[0]->sides);
  delete[] views;

  int **rows = new int *[2];
  rows[0] = new int[2];
  rows[1] = new int[2];
  rows[0][0] = 1;
  rows[0][1] = 2;
  rows[1][0] = 3;
  rows[1][1] = 4;
  printf("rows %d %d\n", rows[0][1], rows[1][0]);
  delete[] rows[0];
  delete[] rows[1];
  delete[] rows;

  Shape ***handles = new Shape **[2];
  handles[0] = &shapes[0];
  handles[1] = &shapes[2];
  printf("handles %d %d\n", (*handles[0])->sides, (*handles[1])->sides);
  delete[] handles;

  Shape **single = new Shape *;
  *single = shapes[1];
  printf("single %d\n", (*single)->sides);
  delete single;

  Shape *(*grid)[2] = new Shape *[2][2];
  grid[0][0] = shapes[0];
  grid[0][1] = shapes[1];
  grid[1][0] = shapes[2];
  grid[1][1] = 0;
  printf("grid %d %d %d\n", grid[0][1]->sides, grid[1][0]->sides, grid[1][1] == 0);
  delete[] grid;

  for (int i = 0; i < n; i++) delete shapes[i];
  delete[] shapes;
  return 0;
}
