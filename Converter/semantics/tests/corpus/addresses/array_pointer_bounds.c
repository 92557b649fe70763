// A pointer to an array of one bound is no pointer to an array of another:
// from an array of rows, from a row's address, from new and through a
// pointer to such pointers, and as a call's argument; the same bound, and
// an explicit cast, are taken.
int rows[3][5];
int row[5];
void takes(int (*p)[2]);
int main() {
  int (*p)[2] = rows;                  // expect T300
  int (*q)[2] = &row;                  // expect T300
  int (*n)[2] = new int[3][5];         // expect T300
  int (*r)[5] = rows;
  int (*s)[5] = &row;
  int (**pp)[2] = 0;
  int (**qq)[5] = pp;                  // expect T300
  takes(&row);                         // expect T208
  int (*c)[2] = (int (*)[2])rows;
  return p == 0 && q == 0 && n == 0 && r == 0 && s == 0 && qq == 0 && c == 0;
}
