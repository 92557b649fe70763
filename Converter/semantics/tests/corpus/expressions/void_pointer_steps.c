// A pointer to void points to no object of a size: it takes no step, no
// integer added or subtracted and no difference (240); it still
// compares and tests as a pointer.
void *v = 0;
const void *cv = 0;
int main() {
  v++;               // expect T313
  --v;               // expect T313
  v = v + 1;         // expect T240
  v = 1 + v;         // expect T240
  v -= 2;            // expect T240
  cv += 1;           // expect T240
  int d = v - cv;    // expect T240
  char *c = (char *)v + 1;
  bool same = v == cv;
  bool set = v && 1;
  return d + same + set + (c != 0) + !v;
}
