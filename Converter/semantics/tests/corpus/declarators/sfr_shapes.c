// ec++ only: the shapes of sfr and sbit declarations at their addresses.
sfr P0 = 0x80;
sfr LOW = 0x20;                       // expect T418
sbit B3 = 0x90 ^ 3;
sbit NOT_EIGHT = 0x91 ^ 3;            // expect T418
sbit POS8 = 0x90 ^ 8;                 // expect T419
