#include <8051.h>

/* Blinks an LED on P1.0 with a busy-wait delay. */
static unsigned char ticks;

struct blink_state {
  unsigned char phase;
  unsigned int count;
};

__xdata struct blink_state state;

void delay(unsigned int loops) {
  while (loops-- != 0) {
    ticks++;
  }
}

void main(void) {
  state.phase = 0;
  for (;;) {
    P1_0 = !P1_0;
    state.phase ^= 1;
    state.count++;
    delay(1000);
  }
}
