// ec++ only: g++ allows delete through a void pointer and a floating count
// only with warnings or other errors; the messages of new and delete.
struct Plain { int x; };
class Shape {
 public:
  virtual int area() = 0;
  virtual void draw(int scale) = 0;
};
class Sealed {
  ~Sealed();
 public:
  Sealed();
};
class Incomplete;
class Sized {
 public:
  void operator delete(void *p, int size, int more);
};

void f(double d, void *raw, Plain *plain, Sealed *sealed, Sized *sized, Incomplete *incomplete) {
  int *pair = new int(5, 6);   // expect T288
  int *floating = new int[d];   // expect T289
  Shape *shape = new Shape;   // expect T203
  delete 5;   // expect T285
  delete unknown;   // expect T201 T287
  delete raw;   // expect T104
  delete plain;
  delete incomplete;   // expect T103
  delete sealed;   // expect T202
  delete sized;   // expect T290 T286
  Incomplete *made = new Incomplete;   // expect T385
  Incomplete *row = new Incomplete[2];   // expect T385
  int Incomplete::**members = new int Incomplete::*[2];
  delete [] members;
}
