// Implicit special members reached in every way a program can reach them:
// a declared object (default constructor and destructor), a value passed
// and returned (copy constructor), an assignment, a derived class whose
// generated members call its base's and its members', a virtual
// destructor reached only through the virtual table, arrays (the helpers
// over each element), new and delete of arrays, temporaries, a copy made
// by a cast. The C file holds only the members so used.
// sdcc cannot build: class objects are passed and returned by value.
extern "C" int printf(const char *, ...);

struct Point {
  int x, y;
};

struct Counted {
  static int live;
  int n;
  Counted() : n(7) { ++live; }
  Counted(const Counted &o) : n(o.n + 1) { ++live; }
  ~Counted() { --live; }
};
int Counted::live = 0;

// Generated members only; each calls Counted's own.
struct Holder {
  Counted c;
  int k;
};

struct Pair : Point {
  int z;
};

struct Shape {
  virtual ~Shape() { printf("~Shape\n"); }
  virtual int area() const { return 0; }
};

// A generated destructor that only the virtual table names.
struct Square : Shape {
  Holder h;
  int side;
  int area() const { return side * side; }
};

// Used only through pointers: no member of it is needed.
struct Opaque {
  int v;
};

int readOpaque(Opaque *p) { return p ? p->v : -1; }

Point moved(Point p) {
  p.x += 1;
  return p;
}

int main() {
  Point a;
  a.x = 1;
  a.y = 2;
  Point b = moved(a);
  Point c;
  c = b;
  printf("point %d %d %d\n", b.x, c.x, c.y);

  Pair p1;
  p1.x = 3;
  p1.y = 4;
  p1.z = 5;
  Pair p2 = p1;
  Pair p3;
  p3 = p2;
  printf("pair %d %d %d\n", p3.x, p3.y, p3.z);

  {
    Holder h1;
    Holder h2 = h1;
    Holder h3;
    h3 = h2;
    printf("holder %d %d live %d\n", h2.c.n, h3.c.n, Counted::live);
  }
  printf("live after %d\n", Counted::live);

  Holder row[3];
  Holder copies[3] = {row[0], row[1], row[2]};
  printf("row %d copies %d live %d\n", row[2].c.n, copies[1].c.n, Counted::live);

  Shape *s = new Square;
  ((Square *)s)->side = 3;
  printf("area %d live %d\n", s->area(), Counted::live);
  delete s;
  printf("live after delete %d\n", Counted::live);

  Holder *many = new Holder[2];
  printf("many live %d\n", Counted::live);
  delete[] many;
  printf("many gone %d\n", Counted::live);

  printf("temporary %d\n", Holder().c.n);
  Point q = Point(a);
  printf("cast copy %d opaque %d\n", q.y, readOpaque(0));
  return 0;
}
