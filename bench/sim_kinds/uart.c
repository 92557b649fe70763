/* A polled mode-1 UART sending a text over and over; timer 1 in mode 2 is
   the baud generator. TH1 = 0xFD: a carry every 3 machine cycles;
   built with -DEVERY_CYCLE, TH1 = 0xFF and SMOD: a carry every cycle. */
#include <8051.h>

void halt_here(void) {
  for (;;) {
  }
}

static const char text[] = "The quick brown fox jumps over the lazy dog.\r\n";
unsigned long sent;

void main(void) {
  unsigned char i;
  SCON = 0x50;
  TMOD = 0x20;
#ifdef EVERY_CYCLE
  PCON |= 0x80;
  TH1 = 0xFF;
  TL1 = 0xFF;
#else
  TH1 = 0xFD;
  TL1 = 0xFD;
#endif
  TR1 = 1;
  while (sent < SENT) {
    for (i = 0; text[i] != 0; i++) {
      SBUF = text[i];
      while (!TI) {
      }
      TI = 0;
      sent++;
    }
  }
  halt_here();
}
