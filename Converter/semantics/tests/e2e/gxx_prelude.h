/* Included by g++ before every program of the run corpus: the EC++ words
   that C++ lacks stand for nothing (memory spaces, function attributes) or
   for their nearest C++ type, so each program is also plain C++98. */
#define xdata
#define idata
#define pdata
#define bdata
#define code
#define reentrant
#define bit bool
