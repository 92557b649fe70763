// Class objects on the heap: single objects with and without constructor
// arguments, arrays of objects constructed and destroyed element by
// element, a linked list built and freed, delete of null in both forms;
// each step prints the constructor and destructor counts. Also run under
// valgrind (E2E.HeapProgramsUnderValgrind): the count header of an object
// array is read back from where new wrote it, and nothing is left behind.
extern "C" int printf(const char *format, ...);

int made = 0, gone = 0;

void counts(const char *step) { printf("%s: made %d gone %d\n", step, made, gone); }

class Point {
 public:
  Point() : x(0), y(0) { ++made; }
  Point(int a, int b) : x(a), y(b) { ++made; }
  ~Point() { ++gone; }
  int sum() const { return x + y; }
  void move(int by) { x += by; y += by; }

 private:
  int x, y;
};

// No constructor and no destructor: new only allocates, delete only releases.
struct Plain {
  int value;
};

struct Node {
  Node(int v, Node *n) : value(v), next(n) { ++made; }
  ~Node() { ++gone; }
  int value;
  Node *next;
};

Node *push(Node *list, int value) { return new Node(value, list); }

int main() {
  Point *origin = new Point;
  Point *pair = new Point(1, 2);
  printf("%d %d\n", origin->sum(), pair->sum());
  delete origin;
  delete pair;
  counts("single");

  int k = 3;
  Point *row = new Point[k];
  for (int i = 0; i < k; ++i) row[i].move(i);
  printf("%d %d\n", row[0].sum(), row[2].sum());
  delete [] row;
  counts("array");

  // An array of a fixed size, and one of zero elements.
  Point *fixed = new Point[4];
  Point *empty = new Point[k - 3];
  delete [] fixed;
  delete [] empty;
  counts("fixed and empty");

  Plain *plain = new Plain;
  plain->value = 9;
  Plain *plains = new Plain[k];
  plains[2].value = plain->value + 1;
  printf("%d %d\n", plain->value, plains[2].value);
  delete plain;
  delete [] plains;

  Node *list = 0;
  for (int i = 1; i <= 5; ++i) list = push(list, i * i);
  int total = 0;
  while (list) {
    Node *next = list->next;
    total += list->value;
    delete list;
    list = next;
  }
  printf("list total %d\n", total);
  counts("list");

  Point *none = 0;
  delete none;
  delete [] none;
  counts("null");
  return 0;
}
