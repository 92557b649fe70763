// ec++ only: an object larger than the 8051 memory space it is placed in is refused (C++ on the host takes it)
char fullSpace[65536];
char beyondSpace[65537];                 // expect error
xdata int wordsInXdata[32768];
xdata int tooManyWords[32769];           // expect error
code unsigned char table[2][32768] = {1};
pdata char page[256];
pdata char beyondPage[257];              // expect error
idata long counts[16385];                // expect error
char square[65536][65536];               // expect error
struct Sample { int value; };
struct Sample samples[65536][65537];     // expect error
struct Sample fitting[32768];
char nearTwoGig[2147483647];             // expect error
extern char declaredOnly[70000];         // expect error
