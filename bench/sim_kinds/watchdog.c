/* The watchdog of an 80C528 (restarted by 0x1E, 0xE1 written to 0xA6, its
   prescaler carrying into its count every 2048 cycles) beside the
   main-line work: the first restart starts it, and timer 0's handler,
   every 10000 cycles, restarts it again, so it never expires. */
#include "work.h"

__sfr __at(0xA8) IE;
__sfr __at(0x89) TMOD;
__sfr __at(0x8A) TL0;
__sfr __at(0x8C) TH0;
__sbit __at(0x8C) TR0;
__sfr __at(0xA6) WDTRST;

unsigned int restarts;

void timer0_restart(void) __interrupt(1) {
  TH0 = 0xD8;  /* 65536 - 10000 */
  TL0 = 0xF0;
  WDTRST = 0x1E;
  WDTRST = 0xE1;
  ++restarts;
}

void main(void) {
  WDTRST = 0x1E;
  WDTRST = 0xE1;
  TMOD = 0x01;
  TH0 = 0xD8;
  TL0 = 0xF0;
  IE = 0x82;
  TR0 = 1;
  work(125);
  IE = 0x00;
  TR0 = 0;
  halt_here();
}
