/* A polled mode-1 UART sending a text over and over; timer 1 in mode 2 is
   the baud generator. TH1 = 0xFD: a carry every 3 machine cycles;
   built with -DEVERY_CYCLE, TH1 = 0xFF and SMOD: a carry every cycle;
   built with -DDOUBLE_RATE, TH1 = 0xFD and SMOD: a bit every 16 carries;
   built with -DWITH_PCA for a PCA chip, the PCA counts machine cycles
   beside it with a compare on module 0. */
#include <8051.h>

#ifdef WITH_PCA
__sfr __at(0xD9) CMOD;
__sfr __at(0xDA) CCAPM0;
__sfr __at(0xEA) CCAP0L;
__sfr __at(0xFA) CCAP0H;
__sbit __at(0xDE) CR;
#endif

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
#ifdef DOUBLE_RATE
  PCON |= 0x80;
#endif
  TH1 = 0xFD;
  TL1 = 0xFD;
#endif
  TR1 = 1;
#ifdef WITH_PCA
  CMOD = 0x00;
  CCAPM0 = 0x48; /* ECOM, MAT */
  CCAP0L = 0x00;
  CCAP0H = 0x80;
  CR = 1;
#endif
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
