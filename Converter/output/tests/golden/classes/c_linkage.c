/* Expected C text in which struct and union tags carry no length prefix. */
typedef int bool;

struct Regs{

     char a;

};


union Word{

     int w;

};


