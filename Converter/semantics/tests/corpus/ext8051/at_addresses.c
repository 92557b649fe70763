// ec++ only: the last 8051 numbers that pass, and _at_ addresses outside their memory space. (Numbers written beyond 32 bits are refused by the scanner: declarations/wide_literals.c.)
void interruptLast(void) interrupt 31;
sfr P1 = 0x90;
sbit POSITION_LAST = P1 ^ 7;

// Each space holds its own addresses; a variable without a space may lie
// anywhere in the largest.
unsigned char data dataLast _at_ 0x7F;
unsigned char data dataPast _at_ 0x80;          // expect error
unsigned char idata idataLast _at_ 0xFF;
unsigned char idata idataPast _at_ 0x100;       // expect error
unsigned char bdata bdataFirst _at_ 0x20;
unsigned char bdata bdataBelow _at_ 0x1F;       // expect error
unsigned char bdata bdataPast _at_ 0x30;        // expect error
unsigned char pdata pdataPast _at_ 0x100;       // expect error
unsigned char xdata xdataLast _at_ 0xFFFF;
unsigned char xdata xdataPast _at_ 0x10000;     // expect error
unsigned char xdata xdataTop _at_ 0xFFFFFFFF;  // expect error
unsigned char code codePast _at_ 0x10000;       // expect error
unsigned char anywhere _at_ 0x8000;
unsigned char negative _at_ -1;                 // expect error
unsigned char unknown _at_ sizeof(int);         // expect error
