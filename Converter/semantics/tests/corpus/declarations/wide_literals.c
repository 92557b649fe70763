// ec++ only: integer literals the 8051's 32-bit unsigned long cannot hold. g++ on the host has a 64-bit long and takes every one below 2^64 (a width beyond the field's type only warns there); the translator refuses each on its line instead of keeping its low 32 bits.
long wideInitializer = 0x100000001;               // expect error
char wideBound[0x100000001];                      // expect error
struct Flags { int wideWidth : 0x100000001; };    // expect error
struct Mode { int exactWidth : 4294967296; };     // expect error
enum Level { WIDE_LEVEL = 4294967296 };           // expect error
unsigned long octalWide = 040000000000;           // expect error
unsigned long suffixed = 4294967296UL;            // expect error
// Beyond 64 bits too; 2^64 + 1 must not wrap back to 1.
unsigned long past64 = 0x10000000000000001;       // expect error
long decimalPast64 = 99999999999999999999;        // expect error
int pick(long value);
int picked = pick(0x100000000);                   // expect error
long casted = (long)0x100000000;                  // expect error
void handler(void) interrupt 4294967297;          // expect error
void bank(void) using 0x100000001;                // expect error
void task(void) _task_ 4294967296;                // expect error
sfr PORT_WIDE = 0x100000090;                      // expect error
sbit POSITION_WIDE = PORT_WIDE ^ 0x100000003;     // expect error
int choose(int state) {
  switch (state) {
    case 0x100000001: return 1;                   // expect error
  }
  return 0;
}
// The widest values that fit pass the scanner.
unsigned long allOnes = 0xFFFFFFFF;
unsigned long allOnesDecimal = 4294967295UL;
unsigned long leadingZeros = 0x00000000FFFFFFFF;
unsigned long topBit = 2147483648;
