// A pure virtual function gets an empty body with one parameter per entry
// of its argument list, the object included.
class Shape {
public:
  virtual int area(int scale, int unit) = 0;
};
