/* Timer 0 in mode 2, an interrupt every 100 machine cycles, beside the
   main-line work. */
#include <8051.h>
#include "work.h"

volatile unsigned int ticks;

void timer0_isr(void) __interrupt(1) { ticks++; }

void main(void) {
  TMOD = 0x02;
  TH0 = 0x9C;
  TL0 = 0x9C;
  ET0 = 1;
  EA = 1;
  TR0 = 1;
  work(125);
  EA = 0;
  halt_here();
}
