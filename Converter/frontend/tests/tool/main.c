/*
 * Sets bit 0 of a counter on interrupt and of P1 in a loop.
 */
#include "board.h"
#define COUNT 10
byte counter;
void isr(void) interrupt 1 using 2 {
  counter = LED_ON(counter);
}
int main() {
  int i;
  for (i = 0; i < COUNT; i++) P1 = LED_ON(P1);
#ifdef DEBUG
  return 1;
#endif
  return 0;
}
