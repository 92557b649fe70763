// Creates an object of an abstract class and passes an undeclared name.
class Shape {
 public:
  virtual int area() const = 0;
};
int use(int count);
int main() {
  Shape s;
  return use(missing);
}
