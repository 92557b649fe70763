// new E[n] with a count below 0 or one whose byte count does not fit the
// allocation operator's unsigned int size gives null: the operator is not
// called and no constructor runs. g++ cannot build it (its operator new[]
// takes size_t, and a bad count throws there), so it runs through the
// translator only (check_bad_counts.sh compares its output with the lines
// below it).
extern "C" int printf(const char *format, ...);
extern "C" void *malloc(unsigned int size);
extern "C" void free(void *block);

int allocations = 0, constructions = 0, destructions = 0;

class Counted {
 public:
  Counted() : value(7) { ++constructions; }
  ~Counted() { ++destructions; }
  void *operator new[](unsigned int size) {
    ++allocations;
    return malloc(size);
  }
  void operator delete[](void *block) { free(block); }
  int value;
};

void report(const char *what, Counted *result) {
  printf("%s: %s, allocations %d constructions %d\n", what, result ? "object" : "null", allocations, constructions);
  delete [] result;
}

int main() {
  int negative = -1;
  report("negative", new Counted[negative]);
  // Computed at run time: the host's unsigned int is wider than the 8051's.
  unsigned int largest = 0;
  --largest;
  // One element more than fits beside the count header.
  int huge = (int)(largest / sizeof(Counted));
  report("huge", new Counted[huge]);
  int most = (int)(largest >> 1);
  report("most", new Counted[most]);
  int three = 3;
  report("three", new Counted[three]);
  report("zero", new Counted[three - 3]);
  printf("destructions %d\n", destructions);
  return 0;
}
// expect: negative: null, allocations 0 constructions 0
// expect: huge: null, allocations 0 constructions 0
// expect: most: null, allocations 0 constructions 0
// expect: three: object, allocations 1 constructions 3
// expect: zero: object, allocations 2 constructions 3
// expect: destructions 3
