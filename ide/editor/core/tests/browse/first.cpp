/*
 * first() builds a Shape of width 3 and returns 6.
 */
#include "shape.h"
class First {
public:
  int Area(const Shape& s) { return s.Width() * 2; }
};
int first() { Shape s(3); First f; return f.Area(s); }
