// Defines away the 8051 words for g++ (the interrupt, using and _at_
// attributes with their numbers are cut by the sed line of README.md).
#define xdata
#define idata
#define pdata
#define bdata
#define data
#define code
#define reentrant
#define sfr unsigned char
#define sfr16 unsigned short
#define sbit bool
#define bit bool
