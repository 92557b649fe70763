/* Included by g++ before every program of the run corpus: the EC++ words
   that C++ lacks stand for nothing (memory spaces, memory models, function
   attributes) or for their nearest C++ type, so each program is also plain
   C++98. */
#define data
#define idata
#define pdata
#define xdata
#define bdata
#define code
#define far
#define near
#define small
#define compact
#define large
#define reentrant
#define alien
#define bit bool
