/* Timer 2 of an 8052 as a clock output on P1.0 (T2OE, RCAP2 = 0xF000: an
   overflow every 683 machine cycles) beside the main-line work. */
#include <8052.h>
#include "work.h"

__sfr __at(0xC9) T2MOD;

void main(void) {
  RCAP2H = 0xF0;
  RCAP2L = 0x00;
  TH2 = 0xF0;
  TL2 = 0x00;
  T2MOD = 0x02;
  TR2 = 1;
  work(160);
  TR2 = 0;
  halt_here();
}
