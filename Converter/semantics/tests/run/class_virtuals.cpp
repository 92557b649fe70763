// Virtual functions through base pointers and references over three
// levels: overriding at each level, a function only the middle class
// overrides, a call through a qualified name that is not dispatched, and a
// virtual called from a non-virtual member of the base.
extern "C" int printf(const char *, ...);

class Shape {
public:
  int id;
  virtual int area() const { return 0; }
  virtual const char *name() const { return "shape"; }
  virtual int sides() { return 0; }
  int describe() const { return area() * 10 + id; }
};

class Rect : public Shape {
public:
  int w, h;
  int area() const { return w * h; }
  const char *name() const { return "rect"; }
  int sides() { return 4; }
};

class Square : public Rect {
public:
  int area() const { return w * w; }
  const char *name() const { return "square"; }
};

int areaOf(const Shape &s) { return s.area(); }
int sidesOf(Shape *s) { return s->sides(); }

int main() {
  Shape s;
  s.id = 1;
  Rect r;
  r.id = 2;
  r.w = 3;
  r.h = 4;
  Square q;
  q.id = 3;
  q.w = 5;
  q.h = 9;
  Shape *all[3];
  all[0] = &s;
  all[1] = &r;
  all[2] = &q;
  int total = 0;
  for (int i = 0; i < 3; i++) {
    printf("%s area %d sides %d describe %d\n", all[i]->name(), all[i]->area(), sidesOf(all[i]),
           all[i]->describe());
    total += areaOf(*all[i]);
  }
  Rect *pr = &q;
  Shape &ref = q;
  printf("through Rect* %s %d, through Shape& %s %d\n", pr->name(), pr->area(), ref.name(), ref.area());
  printf("qualified %d %s\n", q.Rect::area(), pr->Shape::name());
  printf("total %d\n", total);
  return total == 12 + 25 ? 0 : 1;
}
