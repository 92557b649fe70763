/* CPU-bound: the sieve and CRC alone, no timer, no interrupt. */
#include <8051.h>
#include "work.h"

void main(void) {
  work(175);
  halt_here();
}
