// A pointer compares with a null constant only for equality: an ordered
// comparison of an object or function pointer, an array or a function
// with 0 is refused (240), on either side; two pointers still order.
int table[4];
int tick();
int f(int *p, int *q, int (*h)()) {
  int n = 0;
  n += p > 0;        // expect T240
  n += 0 <= p;       // expect T240
  n += table >= 0;   // expect T240
  n += tick < 0;     // expect T240
  n += h > 0;        // expect T240
  n += p == 0;
  n += 0 != h;
  n += p < q;
  n += table + 1 > p;
  return n;
}
