// The messages of calls: an ambiguous or unconvertible call, a call with a
// number of arguments no overload takes, a call through a pointer whose
// parameters refuse the arguments, a call of a non-function. An argument
// that is itself an error stops the call silently.
int twice(int x) { return x + x; }
int pick(long x) { return 1; }
int pick(double x) { return 2; }
int pair(int a, int b) { return a + b; }
int fill(const char *text, int width = 8) { return width; }

int main() {
  int n = 0;
  char *text = 0;
  int (*pointer)(int, int) = pair;
  pick(n);                        // expect T208
  twice(text);                    // expect T208
  pair(1);                        // expect T290
  pair(1, 2, 3);                  // expect T290
  fill();                         // expect T290
  fill("a", 2, 3);                // expect T290
  pointer(1);                     // expect T291
  pointer(text, 2);               // expect T291
  n(1);                           // expect T292
  twice(undeclared);              // expect T201
  twice(twice(undeclared) + 1);   // expect T201
  return pair(fill("ok"), twice(n));
}
