/* A class whose constructor and destructor count: an object, then a
   temporary made by _opconstr_. */
#include <stdio.h>
#include "unit.c"

static int live = 0;

void __ct__7CounterFi(struct _7Counter *this, int id) {
  this->id = id;
  ++live;
  printf("construct %d\n", id);
}

void __dt__7CounterFv(struct _7Counter *this) {
  --live;
  printf("destroy %d\n", this->id);
}

int value__C7CounterFv(const struct _7Counter *this) { return this->id; }

int main(void) {
  struct _7Counter c;
  struct _7Counter t;
  __ct__7CounterFi(&c, 1);
  t = _opconstr___ct__7CounterFi(2);
  printf("values %d %d, live %d\n", value__C7CounterFv(&c), value__C7CounterFv(&t), live);
  __dt__7CounterFv(&t);
  __dt__7CounterFv(&c);
  printf("live %d\n", live);
  return 0;
}
