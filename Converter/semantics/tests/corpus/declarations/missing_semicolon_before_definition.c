// A declaration whose ';' was left out before a function definition is
// refused once, at the definition's first word: the definition is read
// whole, so the statements of its body give no messages of their own.
int counter = 0
int bump(int by) {              // expect error
  int old = counter;
  counter += by;
  for (int i = 0; i < by; ++i) counter += i;
  return old;
}
int limit
int clamp(int v) {              // expect error
  if (v > limit) v = limit;
  return v;
}
const char *name = "pump"
void report() {                 // expect error
  int length = 0;
  while (name[length]) ++length;
}
struct Point { int x, y; };
Point origin = { 0, 0 }
Point shifted(Point p) {        // expect error
  p.x += 1;
  return p;
}
