// A counted handle with operator-> and operator*, prefix and postfix
// increments on an iterator class, non-member operators on an enum, a
// conditional between class values, and bit-fields in a status word.
// sdcc cannot build: a class object is returned by value ("Function cannot
// return aggregate")
extern "C" int printf(const char *format, ...);

struct Node {
  int value;
  int refs;
  Node(int v) : value(v), refs(0) { printf("node %d\n", v); }
  ~Node() { printf("~node %d\n", value); }
};

class Handle {
  Node *node;
  void drop() { if (node && --node->refs == 0) delete node; }
public:
  Handle(Node *n = 0) : node(n) { if (node) ++node->refs; }
  Handle(const Handle &o) : node(o.node) { if (node) ++node->refs; }
  ~Handle() { drop(); }
  Handle &operator=(const Handle &o) {
    if (o.node) ++o.node->refs;
    drop();
    node = o.node;
    return *this;
  }
  Node *operator->() const { return node; }
  Node &operator*() const { return *node; }
  int count() const { return node ? node->refs : 0; }
};

class Cursor {
  const int *at;
public:
  Cursor(const int *p) : at(p) {}
  Cursor &operator++() { ++at; return *this; }
  Cursor operator++(int) { Cursor old(*this); ++at; return old; }
  int operator*() const { return *at; }
  bool operator!=(const Cursor &o) const { return at != o.at; }
};

enum Level { kLow, kMid, kHigh };
Level operator+(Level a, int step) { int v = (int)a + step; return v > kHigh ? kHigh : (Level)v; }
bool operator<(Level a, Level b) { return (int)a < (int)b; }

struct Status {
  unsigned int ready : 1;
  unsigned int error : 1;
  unsigned int count : 4;
};

int main() {
  Handle a(new Node(5));
  {
    Handle b = a;
    Handle c;
    c = b;
    c->value += 1;
    printf("%d %d\n", (*a).value, a.count());
  }
  printf("%d\n", a.count());
  a = Handle(new Node(9));
  const int values[4] = { 3, 1, 4, 1 };
  int sum = 0;
  Cursor end(values + 4);
  for (Cursor i(values); i != end; ++i) sum += *i;
  Cursor k(values);
  int first = *k++;
  printf("%d %d %d\n", sum, first, *k);
  Level l = kLow;
  l = l + 1;
  Level m = l + 5;
  printf("%d %d %d\n", (int)l, (int)m, l < m);
  Handle pick = sum > 5 ? a : Handle(new Node(1));
  printf("%d %d\n", pick->value, pick.count());
  Status s = { 1, 0, 9 };
  s.count = s.count + 7;
  s.error = !s.ready;
  printf("%u %u %u\n", s.ready, s.error, s.count);
  return 0;
}
