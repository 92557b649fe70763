/* Two timer handlers beside the main-line work: timer 0 in mode 2 every
   100 machine cycles, timer 1 in mode 1 reloaded for 1000. */
#include <8051.h>
#include "work.h"

volatile unsigned int ticks0, ticks1;

void timer0_isr(void) __interrupt(1) { ticks0++; }

void timer1_isr(void) __interrupt(3) {
  TH1 = 0xFC;
  TL1 = 0x18;
  ticks1++;
}

void main(void) {
  TMOD = 0x12;
  TH0 = 0x9C;
  TL0 = 0x9C;
  TH1 = 0xFC;
  TL1 = 0x18;
  ET0 = 1;
  ET1 = 1;
  EA = 1;
  TR0 = 1;
  TR1 = 1;
  work(120);
  EA = 0;
  halt_here();
}
