// Member access and its messages: a "." on a non-class, "->" on a
// non-pointer, an unknown member, a private member, a class only declared,
// a base named in a qualified member that the object's class does not have.
struct Point {
  int x;
  int sum() const { return x; }
private:
  int secret;
};
struct Other {
  int y;
};
struct Later;

int dot(int n) { return n.x; }  // expect T297
int arrow(Point p) { return p->x; }  // expect T298
int unknown(Point p) { return p.z; }  // expect T201
int hidden(Point *p) { return p->secret; }  // expect T202
int undefined(Later *p) { return p->v; }  // expect T385
int foreign(Point p) { return p.Other::y; }  // expect T225
int fine(Point p, Point *q, Point &r) { return p.x + q->x + r.sum(); }
class Base {
public:
  int shared;
};
class Derived : Base {
public:
  int own;
};
int privateBase(Derived d) { return d.Base::shared; }  // expect T299
