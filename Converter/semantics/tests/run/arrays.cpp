// Arrays, pointers and pointer arithmetic, string and character arrays.
int table[5] = {4, 8, 15, 16, 23};
char word[] = "ec++";
int main() {
  int *p;
  p = table;
  int sum = 0;
  for (int i = 0; i < 5; i++) sum += *(p + i);
  p += 2;
  sum += p[1] - *p;
  int *end;
  end = table + 5;
  sum += (int)(end - p);
  char letters[4];
  letters[0] = 'a';
  letters[1] = word[1];
  letters[2] = word[3];
  letters[3] = 0;
  const char *s;
  s = "xyz";
  int result;
  // In ASCII, with sum at 70, this is 70 + 99 + 43 - 122 + 5 = 95; sizeof(word) includes the
  // terminating null.
  result = (sum + letters[1] + letters[2] - s[2] + sizeof(word)) & 255;
  return result;
}
