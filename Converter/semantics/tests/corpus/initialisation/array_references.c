// References to arrays bind an array of their bounds whose elements they
// may only qualify more; an array of other bounds or elements, a pointer,
// and a binding that drops the elements' const are refused.
int four[4];
const int fixed[4] = { 1, 2, 3, 4 };
int grid[2][3];
long wide[4];
int *pointer;

int (&same)[4] = four;
const int (&more)[4] = four;
const int (&kept)[4] = fixed;
int (&row)[3] = grid[1];
const int (&rows)[2][3] = grid;
const char (&text)[4] = "abc";
int (&bounds)[5] = four;  // expect T300
long (&other)[4] = four;  // expect T300
int (&decayed)[4] = pointer;  // expect T300
int (&dropped)[4] = fixed;  // expect T300
char (&literal)[4] = "abc";  // expect T310

int take(int (&a)[4]);
int look(const int (&a)[4]);
int use() {
  int sum = take(four) + look(four) + look(fixed);
  sum += take(wide);  // expect T208
  return sum + take(pointer);  // expect T208
}
