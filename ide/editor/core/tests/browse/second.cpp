/*
 * Includes shape.h again, so Shape is described for this source too.
 */
#include "shape.h"
struct Second {
  Shape *shape;
  static int made;
};
int Second::made = 0;
int second() { Shape s(4); return s.Width(); }
