// sizeof measures objects and their types only: a function, void, an array
// of unknown bound and a bit-field have no size to give (an error of our
// own, no catalogue message fits; C refuses the last two). Pointers to
// them, a call's result and a complete array do.
int twice(int);
void nothing();
extern int open[];
struct Flags {
  int ready : 3;
  int count;
};
int main() {
  Flags flags;
  int r = sizeof(twice);       // expect error
  r += sizeof twice;           // expect error
  r += sizeof(int(int));       // expect error
  r += sizeof(void);           // expect error
  r += sizeof(nothing());      // expect error
  r += sizeof(open);           // expect error
  r += sizeof(int[]);          // expect error
  r += sizeof(flags.ready);    // expect error
  r += sizeof(&twice) + sizeof(twice(1)) + sizeof(int (*)(int)) + sizeof(void *);
  int table[4];
  r += sizeof(table) + sizeof(flags.count) + sizeof(&open) + sizeof(Flags);
  return r;
}
