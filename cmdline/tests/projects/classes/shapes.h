// The classes of the Keil path's class project: a base with a virtual
// function and a derived class that overrides it.
class Shape {
 public:
  Shape(int s) { side = s * 1; }
  virtual int area() { return side; }
  int side;
};

class Square : public Shape {
 public:
  Square(int s) : Shape(s + 1) {}
  virtual int area() { return side * side; }
};
