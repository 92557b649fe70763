#include <8051.h>

/* Keeps a running level of the pulses counted on P1 and a history of the
   last eight levels; the serial interrupt counts the bytes received. */
__xdata unsigned char history[8];
unsigned char level;
volatile unsigned char received;

void serial_isr(void) __interrupt(4) {
  if (RI) {
    RI = 0;
    received++;
  }
}

unsigned char smooth(unsigned char sample) {
  unsigned char mixed = (level + sample) >> 1;
  return mixed;
}

void main(void) {
  unsigned char slot = 0;
  ES = 1;
  EA = 1;
  for (;;) {
    level = smooth(P1 & 0x0F);
    history[slot] = level;
    slot = (slot + 1) & 7;
    P1_0 = !P1_0;
  }
}
