// Arrays, pointers and pointer arithmetic, strings handled by user
// functions.
extern "C" int printf(const char *, ...);

int length(const char *s) {
  const char *p = s;
  while (*p) p++;
  // Subtracting pointers counts elements, so the terminator is left out of the length.
  return p - s;
}

void copy(char *to, const char *from) {
  // The test reads the value just stored, so the terminating zero is copied before the loop ends.
  // The target must have room for it.
  while ((*to++ = *from++) != 0) {
  }
}

void reverse(char *s) {
  char *end = s + length(s) - 1;
  while (s < end) {
    char c = *s;
    *s++ = *end;
    *end-- = c;
  }
}

int sum(const int *values, int count) {
  int total = 0;
  for (int i = 0; i < count; i++) total += values[i];
  return total;
}

void fill(int *values, int count, int start) {
  // The loop stops only on meeting the end exactly, so count must not be negative.
  for (int *p = values; p != values + count; ++p) *p = start++;
}

// The strict comparison keeps the first of equal maxima.
int *largest(int *values, int count) {
  int *best = values;
  for (int i = 1; i < count; i++)
    if (values[i] > *best) best = &values[i];
  return best;
}

void swap(int *a, int *b) {
  int t = *a;
  *a = *b;
  *b = t;
}

int main() {
  char text[32];
  copy(text, "pointers");
  printf("%s %d\n", text, length(text));
  reverse(text);
  printf("%s\n", text);
  int values[8];
  fill(values, 8, 3);
  values[5] = 40;
  // The fill gives 3 to 10 and slot 5 becomes 40, so the difference is 5.
  int at = largest(values, 8) - values;
  printf("%d %d %d\n", sum(values, 8), *largest(values, 8), at);
  swap(&values[0], values + 7);
  printf("%d %d\n", values[0], values[7]);
  int grid[3][4];
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 4; c++) grid[r][c] = r * 10 + c;
  // Row 1 sums to 46; the three cells from grid[2][1] sum to 21 + 22 + 23 = 66.
  printf("%d %d\n", sum(grid[1], 4), sum(&grid[2][1], 3));
  const char *words[3] = {"one", "three", "seven"};
  int letters = 0;
  for (int w = 0; w < 3; w++) letters += length(words[w]);
  printf("%d %c\n", letters, *(words[2] + 1));
  return 0;
}
