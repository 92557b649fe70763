/* The PCA of an 80C51FA beside the main-line work: the counter clocked by
   machine cycles, module 0 a software timer whose match interrupt (every
   1024 counts) schedules the next, module 1 a PWM output. */
#include "work.h"

__sfr __at(0xA8) IE;
__sfr __at(0xD8) CCON;
__sbit __at(0xDE) CR;
__sfr __at(0xD9) CMOD;
__sfr __at(0xDA) CCAPM0;
__sfr __at(0xDB) CCAPM1;
__sfr __at(0xEA) CCAP0L;
__sfr __at(0xFA) CCAP0H;
__sfr __at(0xEB) CCAP1L;
__sfr __at(0xFB) CCAP1H;

volatile unsigned int ticks;
unsigned int next;

void pca_isr(void) __interrupt(6) {
  CCON &= 0xFE; /* CCF0 */
  next += 0x400;
  CCAP0L = next & 0xFF;
  CCAP0H = next >> 8;
  ticks++;
}

void main(void) {
  CMOD = 0x00;
  CCAPM0 = 0x49; /* ECOM, MAT, ECCF */
  next = 0x400;
  CCAP0L = 0x00;
  CCAP0H = 0x04;
  CCAPM1 = 0x02; /* PWM */
  CCAP1L = 0x80;
  CCAP1H = 0x80;
  IE = 0xC0;     /* EA, EC */
  CR = 1;
  work(125);
  IE = 0;
  CR = 0;
  halt_here();
}
