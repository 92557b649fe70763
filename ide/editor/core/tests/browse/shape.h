// A class both sources include: one record in the class view.
class Shape {
public:
  Shape(int w) : width(w) {}
  int Width() const { return width; }
private:
  int width;
};
