// Classes, a struct and a union for the translator to describe, including an operator whose
// prototype needs escaping in XML.
class Point {
public:
  Point(int x, int y) : x_(x), y_(y) {}
  int X() const { return x_; }
  static int count;
private:
  int x_;
  int y_;
};
struct Pair { int a; int b; };
union Word { unsigned int w; unsigned char b[2]; };
class Stream {
public:
  Stream& operator<<(int v) { last = v; return *this; }
  int& Last() { return last; }
protected:
  int last;
};
int Point::count = 0;
int main() { Point p(1, 2); Stream s; s << p.X(); return 0; }
