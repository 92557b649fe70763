// ec++ only: the 8051 memory spaces, sfr, sbit, _at_, interrupt and using are not C++.
// The 8051 memory spaces, bit types and function attributes.
unsigned char xdata buffer[16];
unsigned char code table[2] = { 1, 2 };
unsigned char idata fast;
unsigned char xdata *cursor;
bit ready;
sfr P1 = 0x90;
sbit LED = 0x91;
int volatile pdata shared _at_ 0x10;

void tick(void) interrupt 1 using 2 { fast++; }
int sum(int a, int b) reentrant { return a + b; }
