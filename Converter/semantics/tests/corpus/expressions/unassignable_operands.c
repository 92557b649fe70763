// Operands a mutation run found assigned: `this`, which is the object's
// address and no object (=, +=, ++ and -- refused), a function's name
// (310), a pointer sum and a const pointer stepped by a compound
// assignment (311). A member, a pointer variable and a function pointer
// are assigned as before.
extern "C" int printf(const char *, ...);
int twice(int v) { return 2 * v; }
int (*handler)(int) = twice;
int table[4];
class Ring {
 public:
  int v[4];
  Ring *next;
  void step(Ring *other) {
    this += 1;                   // expect T311
    this = other;                // expect T310
    this++;                      // expect T312
    --this;                      // expect T312
    next = this + 1;
    next += 1;
    v[0] = 1;
  }
};
void set(int (*f)(int)) {
  twice = f;                     // expect T310
  printf = 0;                    // expect T310
  int *const fixed = table;
  int *moving = table;
  fixed += 1;                    // expect T311
  (moving + 1) += 1;             // expect T311
  moving += 1;
  handler = twice;
}
int main() { return 0; }
