/* Timer 2 of the 80C515/80C517 beside the main-line work: reloaded from CRC
   every 16384 counts, CC1 in compare mode 0 (P1.1 set at the match,
   cleared by the overflow) with its compare interrupt, CC2 in compare
   mode 0, TF2's interrupt, and on the 80C517 CM0 on timer 2. Built with
   -DT2_PRESCALE, timer 2 counts at half rate (T2PS). */
#include "work.h"

#ifdef T2_PRESCALE
#define T2_MODE 0x91
#else
#define T2_MODE 0x11
#endif

__sfr __at(0xA8) IE;
__sfr __at(0xB8) IEN1;
__sfr __at(0xC1) CCEN;
__sfr __at(0xC3) CCH1;
__sfr __at(0xC5) CCH2;
__sfr __at(0xC8) T2CON;
__sfr __at(0xCA) CRCL;
__sfr __at(0xCB) CRCH;
__sfr __at(0xCD) TH2;
__sfr __at(0xD3) CMH0;
__sfr __at(0xF6) CMEN;
__sbit __at(0xC6) TF2;

unsigned int matches, overflows;

void cc1_match(void) __interrupt(11) { ++matches; }

void timer2_overflow(void) __interrupt(5) {
  TF2 = 0;
  ++overflows;
}

void main(void) {
  CRCL = 0x00;
  CRCH = 0xC0;
  TH2 = 0xC0;
  CCH1 = 0xD0;
  CCH2 = 0xF0;
  CMH0 = 0xE0;
  CMEN = 0x01;
  CCEN = 0x28;
  IEN1 = 0x08;
  IE = 0xA0;
  T2CON = T2_MODE;
  work(125);
  IE = 0x00;
  T2CON = 0x00;
  halt_here();
}
