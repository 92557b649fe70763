// ec++ only: special function registers and bits at their addresses.
sfr P0 = 0x80;
sfr LOW = 0x20;                       // expect T418
sfr HIGH = 0x100;                     // expect T418
sfr NEGATIVE = -1;                    // expect T418
sfr UNKNOWN = sizeof(int);            // expect T418
sbit B3 = 0x90 ^ 3;
sbit NOT_EIGHT = 0x91 ^ 3;            // expect T418
sbit POS8 = 0x90 ^ 8;                 // expect T419
sbit POS_NEG = 0x90 ^ -1;             // expect T419
sfr P1 = 0x90;
sfr P1_ODD = 0x91;
sbit ON_P1 = P1 ^ 3;
sbit ON_ODD = P1_ODD ^ 2;             // expect T418
unsigned char xdata away;
sbit ON_XDATA = away ^ 1;             // expect T418
unsigned char bdata flags;
sbit ON_BDATA = flags ^ 1;
void bitsInReentrant(void) reentrant {
  bit b;                              // expect T422
}
