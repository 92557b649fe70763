// A typedef of a class qualifies names as the class does: members, static
// members, nested types, member pointers, a destructor called by name and
// a base named through the typedef, a typedef of a typedef too.
extern "C" int printf(const char *format, ...);
#ifdef __GNUG__
typedef __SIZE_TYPE__ alloc_size;
#else
typedef unsigned int alloc_size;
#endif

void *operator new(alloc_size, void *where) { return where; }

class Gauge {
public:
  enum { kLimit = 9 };
  class Reading { public: int raw; };
  static int made;
  int level;
  Gauge(int v) : level(v) { ++made; printf("make %d\n", level); }
  ~Gauge() { printf("end %d\n", level); }
  int twice() const { return 2 * level; }
};
int Gauge::made = 0;
typedef Gauge Meter;
typedef Meter Dial;
typedef struct Span { int from, to; } SpanT;

class Marked : public Meter {
public:
  Marked(int v) : Meter(v + 1) {}
  int twice() const { return Meter::twice() + 1; }
};

int main() {
  Dial::Reading r;
  r.raw = Meter::kLimit;
  int Meter::*field = &Meter::level;
  union { long align; char bytes[16]; } store;
  Gauge *g = new (store.bytes) Gauge(3);
  printf("%d %d %d\n", r.raw, g->*field, g->Meter::twice());
  g->Meter::~Meter();
  Marked m(4);
  printf("%d %d %d\n", m.twice(), m.Dial::twice(), Dial::made);
  SpanT s = { 1, 2 };
  int SpanT::*to = &SpanT::to;
  printf("%d\n", s.*to);
  return 0;
}
