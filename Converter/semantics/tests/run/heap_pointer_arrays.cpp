// Arrays on the heap whose elements want an 8-byte alignment on the host:
// pointers (also written as a parenthesized type), double, a class that
// holds a pointer, and one with a destructor, whose count delete [] reads
// back. The count header in front of the first element is widened to the
// element's alignment, so every element stands aligned (the sanitizer
// build stops at a misaligned access) and delete [] finds the count and
// the allocation's start where new put them (valgrind, in
// E2E.HeapProgramsUnderValgrind, reports a release or a read elsewhere).
extern "C" int printf(const char *format, ...);

int made = 0, gone = 0;

struct Link {
  const char *name;
  Link *next;
};

class Buffer {
 public:
  Buffer() : size(0), values(0) { ++made; }
  ~Buffer() {
    ++gone;
    delete [] values;
  }
  void fill(int n) {
    size = n;
    values = new double[n];
    for (int i = 0; i < n; ++i) values[i] = i * 0.5;
  }
  double sum() const {
    double s = 0;
    for (int i = 0; i < size; ++i) s += values[i];
    return s;
  }

 private:
  int size;
  double *values;
};

int main() {
  int a = 1, b = 2, c = 3;
  int **pointers = new (int *[3]);
  pointers[0] = &a;
  pointers[1] = &b;
  pointers[2] = &c;
  printf("%d %d %d\n", *pointers[0], *pointers[1], *pointers[2]);
  delete [] pointers;

  int k = 4;
  double *halves = new double[k];
  for (int i = 0; i < k; ++i) halves[i] = i / 2.0;
  printf("%.1f\n", halves[3]);
  delete [] halves;

  Link *chain = new Link[k];
  for (int i = 0; i < k; ++i) {
    chain[i].name = i % 2 ? "odd" : "even";
    chain[i].next = i + 1 < k ? &chain[i + 1] : 0;
  }
  int links = 0;
  for (Link *at = chain; at; at = at->next) ++links;
  printf("%d %s\n", links, chain[3].name);
  delete [] chain;

  Buffer *buffers = new Buffer[k];
  for (int i = 0; i < k; ++i) buffers[i].fill(i + 1);
  printf("%.1f\n", buffers[3].sum());
  delete [] buffers;
  printf("made %d gone %d\n", made, gone);
  return 0;
}
