// A local array with a non-constant element: the zero in its brace and
// the assignment as its leading declaration; a constant scalar from a
// brace used by its value.
int g = 7;
const int n = {4};
int main() {
  int l[2] = {g, 1};
  int k = n;
  return l[0] + k;
}
