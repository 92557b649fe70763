// Two blinkers at different rates; the program counts their changes.
#include "blinker.h"

Blinker fast(2);
Blinker slow(5);
unsigned char total;

int main() {
  for (;;) {
    if (fast.tick()) ++total;
    if (slow.tick()) ++total;
  }
  return 0;
}
