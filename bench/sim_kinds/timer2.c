/* Timer 2 of an 8052 in auto-reload mode (RCAP2 = 0xFF01, an interrupt
   every 255 machine cycles) beside the main-line work. */
#include <8052.h>
#include "work.h"

volatile unsigned int ticks;

void timer2_isr(void) __interrupt(5) {
  TF2 = 0;
  ticks++;
}

void main(void) {
  RCAP2H = 0xFF;
  RCAP2L = 0x01;
  TH2 = 0xFF;
  TL2 = 0x01;
  ET2 = 1;
  EA = 1;
  TR2 = 1;
  work(160);
  EA = 0;
  halt_here();
}
