/* The order of the lights and their port bits. */
#include <8051.h>

#include "lights.h"

static const unsigned char order[3] = {0, 2, 1};  /* red, green, amber */

unsigned char next_light(unsigned char step) {
  if (step >= 2) {
    return 0;
  }
  return step + 1;
}

void show_light(unsigned char step) {
  unsigned char bit = order[step];
  P1 = (unsigned char)~(1 << bit);
}
