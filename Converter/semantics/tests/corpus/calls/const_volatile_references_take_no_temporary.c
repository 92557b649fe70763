// A reference to const volatile binds no temporary, as one not to const
// binds none: a constant, a value made by converting a char, the value of
// an expression. A long overload is chosen before it for a char.
int held(const volatile int &r) { return r; }
int pick(const volatile int &r) { return 1; }
int pick(long v) { return 2; }

int main() {
  char c = 'a';
  int v = 3;
  int r = held(c);                   // expect T253
  r += held(4);                      // expect T253
  r += held(v + 1);                  // expect T253
  const volatile int &bound = 5;     // expect T253
  r += held(v) + pick(c) + pick(v);
  return r + bound;
}
