// An enumerator names a value, not an object: its address, an assignment
// to it and a plain reference bound to it are refused by the translator
// (they once reached the C compiler as `&(0)` and `0 = 1`); a reference to
// const binds a temporary holding its value.
enum Mode { Idle, Busy };
int use(const int &m) { return m; }
int main() {
  const int *p = (const int *)&Idle;   // expect T304
  Idle = Busy;                         // expect T310
  int &r = (int &)Idle;                // expect T253
  Mode &m = Busy;                      // expect T253
  const Mode &k = Busy;
  return use(Idle) + k + (&Busy != 0); // expect T304
}
