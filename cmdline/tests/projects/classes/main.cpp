// The class project's main module: static objects of other.cpp, built by
// their constructors at start-up, and a virtual call through a base
// pointer; the results in xdata.
#include "shapes.h"

extern Square square;
extern Shape line;
xdata unsigned char results[4];

int main() {
  Shape* shape = &square;
  results[0] = shape->area();
  shape = &line;
  results[1] = shape->area();
  results[2] = square.side;
  results[3] = line.side + square.area();
  return 0;
}
