// The C-like module of the Keil path's two-module program: globals whose
// initialisers run at start-up (the module initialisers the link object
// calls), a global of other.cpp, and the results stored in xdata.
xdata unsigned char results[6];

int base = 5;
extern int seed;
extern int scaled;
int derived = base * 3 + 1;
int mixed = derived - seed;

int main() {
  results[0] = base;
  results[1] = derived;
  results[2] = scaled;
  results[3] = mixed;
  int sum = 0;
  for (int i = 0; i < 4; i++) sum += results[i];
  results[4] = sum;
  results[5] = sum % 7;
  return 0;
}
