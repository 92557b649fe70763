/* The 80C552 family's capture/compare unit beside the main-line work: T2
   counting machine cycles, compare register CM0 setting P4 bits and CM1
   clearing them once a period, capture inputs on pins nothing drives, and
   the PWM unit at prescaler 0. Built with -DTM2_MODE=0x0D, T2 counts three
   a cycle in every second step (prescale 11). */
#include "work.h"

#ifndef TM2_MODE
#define TM2_MODE 0x01
#endif

__sfr __at(0xEA) TM2CON;
__sfr __at(0xEB) CTCON;
__sfr __at(0xEE) STE;
__sfr __at(0xEF) RTE;
__sfr __at(0xA9) CML0;
__sfr __at(0xAA) CML1;
__sfr __at(0xC9) CMH0;
__sfr __at(0xCA) CMH1;
__sfr __at(0xFC) PWM0;
__sfr __at(0xFE) PWMP;

void main(void) {
  PWMP = 0;
  PWM0 = 0x80;
  STE = 0x0F;
  RTE = 0x0F;
  CTCON = 0x55;
  CML0 = 0x00;
  CMH0 = 0x40;
  CML1 = 0x00;
  CMH1 = 0xC0;
  TM2CON = TM2_MODE;
  work(125);
  TM2CON = 0x00;
  halt_here();
}
