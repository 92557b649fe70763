// A pointer steps by whole elements: a floating operand of +, - or += with
// a pointer or an array is refused, as C++ refuses it (a mutation run found
// `line + 1.5` accepted); integral steps, a char and an enumerator, and the
// difference of two pointers stay valid.
enum { Skip = 2 };
char line[40];
int main() {
  char *a = line + 1.5;               // expect T240
  char *b = 1.5 + line;               // expect T240
  char *p = line;
  p += 2.0;                           // expect T240
  char *q = p - 1.0f;                 // expect T240
  char *c = line + 'a' - 'a' + Skip;
  char *d = 3 + line;
  p += 1;
  return (int)(c - d) + (int)(p - line);
}
