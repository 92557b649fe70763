/* The main-line work of the benchmark's programs: a prime sieve in
   external RAM and a CRC-16 over it, ROUNDS times; then halt_here(). */
#define SIZE 1000

__xdata unsigned char sieve[SIZE];
unsigned int primes;
unsigned int crc;

static unsigned int crc16(unsigned int c, unsigned char b) {
  unsigned char i;
  c ^= (unsigned int)b << 8;
  for (i = 0; i < 8; i++) c = (c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1;
  return c;
}

static void work(unsigned char rounds) {
  unsigned char round;
  unsigned int i, j;
  for (round = 0; round < rounds; round++) {
    for (i = 0; i < SIZE; i++) sieve[i] = 1;
    primes = 0;
    for (i = 2; i < SIZE; i++) {
      if (!sieve[i]) continue;
      primes++;
      for (j = i + i; j < SIZE; j += i) sieve[j] = 0;
    }
    crc = 0xFFFF;
    for (i = 0; i < SIZE; i += 4) crc = crc16(crc, sieve[i] + (unsigned char)i);
  }
}

/* The end of the run: a jump to itself, which the benchmark stops at. */
void halt_here(void) {
  for (;;) {
  }
}
