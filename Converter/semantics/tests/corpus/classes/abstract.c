// A class with a pure virtual function is abstract: no objects of it, not
// taken or returned by value; a class that overrides it is not.
class Shape {
public:
  virtual int area() = 0;
  virtual int sides() = 0;
};
class Square : public Shape {
  int side;
public:
  int area() { return side * side; }
};
class Tile : public Square {
public:
  int sides() { return 4; }
};
Shape shape;   // expect T203
void drawShape(Shape s) { }   // expect T203
void drawSquare(Square s) { }   // expect T203
void drawTile(Tile t) { }
int count(Shape *s) { return 0; }
