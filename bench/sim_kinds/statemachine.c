/* A table-driven state machine over 32-bit arithmetic (sdcc's long
   multiply and divide: MUL, DIV, calls, PUSH and POP), no interrupts. */
#include <8051.h>

void halt_here(void) {
  for (;;) {
  }
}

static const unsigned char next_state[4][4] = {
    {1, 2, 3, 0}, {2, 3, 0, 1}, {3, 0, 1, 2}, {0, 3, 2, 1}};

unsigned long value = 1;
unsigned long sum;
unsigned char state;

void main(void) {
  unsigned int i;
  for (i = 0; i < 32000; i++) {
    state = next_state[state][(unsigned char)(value >> 3) & 3];
    switch (state) {
      case 0: value += 0x12345UL; break;
      case 1: value ^= value << 3; break;
      case 2: value = value * 5 + 7; break;
      default: sum += value / 7; break;
    }
  }
  halt_here();
}
