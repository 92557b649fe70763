// Member access through objects, pointers and references; member
// functions, const member functions and "this"; static data members;
// nested and local classes; friends.
extern "C" int printf(const char *, ...);

struct Point {
  int x;
  int y;
  void move(int dx, int dy) { x += dx; y += dy; }
  int sum() const { return x + y; }
  Point *self() { return this; }
  int twice() { return this->sum() * 2; }
};

struct Segment {
  Point from;
  Point to;
  int length() const { return (to.x - from.x) + (to.y - from.y); }
};

class Counter {
  int hidden;
  static int made;
public:
  static int limit;
  // Counts calls to set, not objects: made is shared by the whole class, so one call on c and one
  // on d leave it at 2.
  void set(int v) { hidden = v; ++made; }
  int get() const { return hidden; }
  static int count() { return made; }
  friend int peek(const Counter &c);
  // Lets look read the private hidden of a Counter it is handed, as the friend declaration of peek
  // does for a plain function.
  friend class Inspector;
};

int Counter::made = 0;
int Counter::limit = 7;

int peek(const Counter &c) { return c.hidden + 100; }

class Inspector {
public:
  int look(Counter *c) { return c->hidden * 3; }
};

struct Outer {
  struct Inner {
    int v;
    int doubled() const { return v * 2; }
  };
  Inner in;
  int value() const { return in.doubled() + 1; }
};

// Changes the caller's point through the reference; what x gains y loses, so sum() is the same
// before and after.
void shift(Point &p, int by) { p.x += by; p.y -= by; }
// The digits overlap once y reaches 10: x 11 and y 17 give 127.
int read(const Point *p) { return p->x * 10 + p->y; }

int local() {
  struct Pair {
    int a, b;
    int product() const { return a * b; }
  };
  Pair p;
  p.a = 6;
  p.b = 7;
  return p.product();
}

int main() {
  Point p;
  p.x = 1;
  p.y = 2;
  p.move(3, 4);
  printf("point %d %d sum %d twice %d\n", p.x, p.y, p.sum(), p.twice());
  Point *q = &p;
  q->x = 10;
  q->self()->y = 20;
  printf("through pointer %d %d %d\n", q->x, p.y, q->self()->sum());
  Point &r = p;
  r.move(-1, -1);
  shift(r, 2);
  printf("through reference %d %d read %d\n", r.x, r.y, read(&r));

  Segment s;
  s.from.x = 1;
  s.from.y = 1;
  // Copies both coordinates, so the later move through ps takes s.to from 11,17 to 12,18 while p
  // stays as it was.
  s.to = p;
  Segment *ps = &s;
  ps->to.move(1, 1);
  printf("segment %d %d %d\n", ps->from.sum(), s.to.x, ps->length());

  Counter c, d;
  c.set(5);
  d.set(9);
  Inspector in;
  printf("counter %d %d made %d limit %d peek %d look %d\n", c.get(), d.get(), Counter::count(), Counter::limit,
         peek(c), in.look(&d));
  Counter::limit = c.get() + d.get();
  printf("limit %d through object %d\n", Counter::limit, c.limit);

  Outer o;
  o.in.v = 4;
  Outer::Inner i2;
  i2.v = o.value();
  printf("nested %d %d local %d\n", o.value(), i2.doubled(), local());
  const Point cp = p;
  printf("const %d\n", cp.sum());
  // Exit status is 0 only if the writes through q and r reached p itself: x is set to 10, then
  // goes to 9 and 11.
  return p.x - 11;
}
