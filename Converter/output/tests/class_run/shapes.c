/* A base with virtual functions and a derived class that overrides one:
   each constructor points the object at its class's table, and the calls
   go through the table as the lowering writes them. */
#include <stdio.h>
#include "unit.c"

void __ct__5ShapeFi(struct _5Shape *this, int side) {
  this->_vfptr = _VTBL__5Shape;
  this->side = side;
}
int area__5ShapeFv(struct _5Shape *this) { return -this->side; }
char name__5ShapeFv(struct _5Shape *this) { return this->side > 0 ? 'S' : '?'; }

void __ct__6SquareFi(struct _6Square *this, int side) {
  __ct__5ShapeFi(&this->_base_struct, side);
  this->_base_struct._vfptr = _VTBL__6Square;
}
int area__6SquareFv(struct _6Square *this) { return this->_base_struct.side * this->_base_struct.side; }

/* A virtual call: slot i of the table the object points at. */
static void show(struct _5Shape *s) {
  int a = ((int (*)(struct _5Shape *))((s)->_vfptr)[0])(s);
  char n = ((char (*)(struct _5Shape *))((s)->_vfptr)[1])(s);
  printf("%c area %d, slot 2 %s\n", n, a, s->_vfptr[2] == 0 ? "empty" : "set");
}

int main(void) {
  struct _5Shape shape;
  struct _6Square square;
  __ct__5ShapeFi(&shape, 3);
  __ct__6SquareFi(&square, 4);
  show(&shape);
  show(&square._base_struct);
  printf("tables %d %d\n", (int)(sizeof _VTBL__5Shape / sizeof _VTBL__5Shape[0]),
         (int)(sizeof _VTBL__6Square / sizeof _VTBL__6Square[0]));
  return 0;
}
