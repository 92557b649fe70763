// Brace tables of one and two dimensions, partly initialised, of the file
// and of a function, char arrays from strings, an open bound fixed by its
// list, and elements that are not constants.
int seed = 5;
unsigned char squares[8] = {0, 1, 4, 9, 16, 25, 36, 49};
int partial[6] = {3, 1, 4};
int grid[3][4] = {{1, 2, 3, 4}, {5, 6}, {7}};
int flat[2][3] = {1, 2, 3, 4};
int open[] = {10, 20, 30, 40, 50};
char words[3][6] = {"one", "two", "three"};
char hello[] = "hello";
int mixed[3] = {1, seed, 3};
int main() {
  int local[4] = {seed, seed + 1, 2};
  int table[2][2] = {{seed, 1}, {2}};
  static int kept[2] = {9, 8};
  int sum = 0;
  for (int i = 0; i < 8; i++) sum += squares[i];
  for (int i = 0; i < 6; i++) sum += partial[i] * (i + 1);
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 4; c++) sum += grid[r][c] * (r + c);
  sum += flat[1][0] * 3 + flat[1][2];
  sum += (int)(sizeof(open) / sizeof(open[0])) + open[4];
  sum += words[2][4] - 'e' + words[1][0] + hello[1];
  sum += mixed[1] * 2 + local[0] + local[1] + local[3] + table[0][0] + table[1][1];
  sum += kept[0] - kept[1];
  return sum & 255;
}
