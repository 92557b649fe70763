/* The A/D converter beside the main-line work: the interrupt at each
   conversion's end (ADCI, vector 0x2B on the 8xC562) takes the result and
   starts a conversion of the next channel, so one is nearly always under
   way (eight result bits, one every two cycles). */
#include "work.h"

__sfr __at(0xA8) IE;
__sfr __at(0xC5) ADCON;
__sfr __at(0xC6) ADCH;

unsigned char channel;
unsigned int results;

void adc_done(void) __interrupt(5) {
  results += ADCH;
  channel = (channel + 1) & 7;
  ADCON = channel;         /* ADCI cleared */
  ADCON = channel | 0x08;  /* ADCS: the next conversion */
}

void main(void) {
  IE = 0xC0;  /* EA and the converter's enable */
  ADCON = 0x08;
  work(60);
  IE = 0x00;
  ADCON = 0x00;
  halt_here();
}
