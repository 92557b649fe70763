/* A traffic light on port 1: red, green, amber, each shown for a while. */
#include <8051.h>

#include "lights.h"

unsigned char cycles;

void main(void) {
  unsigned char step = 0;
  for (;;) {
    show_light(step);
    delay(50);
    step = next_light(step);
    if (step == 0) {
      ++cycles;
    }
  }
}
