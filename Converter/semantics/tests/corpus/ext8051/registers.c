// ec++ only: registers and bits at addresses they cannot have.
sfr P1 = 0x90;
sbit LOW_BIT = 0x20;                   // expect T418
sbit PLAIN_BIT = 0x93;
sbit PAST_RANGE = 0x100 ^ 1;           // expect T418
sbit BELOW_RANGE = 0x70 ^ 1;           // expect T418
unsigned char idata inIdata;
sbit ON_IDATA = inIdata ^ 1;           // expect T418
int plain;
sbit ON_PLAIN = plain ^ 2;             // expect T418
sbit PAST_POSITION = P1 ^ 8;           // expect T419
sbit NEGATIVE_POSITION = P1 ^ -1;      // expect T419
int position;
sbit UNKNOWN_POSITION = P1 ^ position; // expect T419
sbit LAST_POSITION = P1 ^ 7;
unsigned char bdata flags;
sbit FLAG_PAST = flags ^ 8;            // expect T419
sbit FLAG_LAST = flags ^ 7;
int bdata wide;
sbit WIDE_LAST = wide ^ 15;
sbit WIDE_PAST = wide ^ 16;            // expect T419
sfr16 T2 = 0xCC;
sfr16 T2_LOW = 0x10;                   // expect T418
sfr16 T2_HIGH = 0x100;                 // expect T418
sfr16 T2_UNKNOWN = sizeof(int);        // expect T418
