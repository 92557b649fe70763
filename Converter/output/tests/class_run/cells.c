/* Arrays of objects: constructed by _ClassArrayInit_, copied by
   _ClassArrayCopy_, destroyed last element first by _ClassArrayDest_. */
#include <stdio.h>
#include "unit.c"

static int made = 0;

void __ct__4CellFi(struct _4Cell *this, int base) {
  this->v = base * 10 + made++;
  printf("construct %d\n", this->v);
}
void __ct__4CellFRC4Cell(struct _4Cell *this, const struct _4Cell *from) {
  this->v = from->v + 100;
  printf("copy %d to %d\n", from->v, this->v);
}
void __dt__4CellFv(struct _4Cell *this) { printf("destroy %d\n", this->v); }

int main(void) {
  struct _4Cell a[3];
  struct _4Cell b[3];
  _ClassArrayInit___ct__4CellFi(a, 7, 3);
  _ClassArrayCopy___ct__4CellFRC4Cell(b, a, 3);
  _ClassArrayDest___dt__4CellFv(b, 3);
  _ClassArrayDest___dt__4CellFv(a, 3);
  _ClassArrayInit___ct__4CellFi(a, 1, 0);
  return 0;
}
