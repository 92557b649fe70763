/* A one-timer chip (8xC751): timer 0 reloading from RTH/RTL every 8
   machine cycles, its overflow flag polled and counted, beside a CRC-16
   over a table in code memory, ROUNDS times; then halt_here(). */
#include <stdint.h>

__sfr __at(0x88) TCON;
__sfr __at(0x8A) TL0;
__sfr __at(0x8C) TH0;
__sfr __at(0x8B) RTL;
__sfr __at(0x8D) RTH;
__sbit __at(0x8C) TR0;
__sbit __at(0x8D) TF0;

#define ROUNDS 640

static __code const unsigned char table[256] = {
#define ROW(b) (b), (b) ^ 0x5A, (b) + 17, (b) * 3, (b) ^ 0xC3, (b) + 90, ((b) * 7) & 0xFF, (b) ^ 0x3C
  ROW(1), ROW(2), ROW(3), ROW(4), ROW(5), ROW(6), ROW(7), ROW(8),
  ROW(9), ROW(10), ROW(11), ROW(12), ROW(13), ROW(14), ROW(15), ROW(16),
  ROW(17), ROW(18), ROW(19), ROW(20), ROW(21), ROW(22), ROW(23), ROW(24),
  ROW(25), ROW(26), ROW(27), ROW(28), ROW(29), ROW(30), ROW(31), ROW(32),
};

volatile unsigned int overflows;
unsigned int crc;

void halt_here(void) {
  for (;;) {
  }
}

void main(void) {
  unsigned int round;
  unsigned char i, bit;
  unsigned int c;
  RTH = 0xFF;
  RTL = 0xF8;
  TH0 = 0xFF;
  TL0 = 0xF8;
  TR0 = 1;
  for (round = 0; round < ROUNDS; round++) {
    c = 0xFFFF;
    i = 0;
    do {
      c ^= (unsigned int)table[i] << 8;
      for (bit = 0; bit < 8; bit++) c = (c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1;
      if (TF0) {
        TF0 = 0;
        overflows++;
      }
    } while (++i != 0);
    crc = c;
  }
  TR0 = 0;
  halt_here();
}
