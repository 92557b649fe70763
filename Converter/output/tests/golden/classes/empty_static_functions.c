/* Structs without data get a _DUMMY member, as standard C allows no empty struct; static data
   becomes extern variables. */
typedef int bool;

struct _5Empty{

    char _DUMMY;

};


extern  int _1smcount__5Stats;
extern  long _1smtotal__5Stats;
struct _5Stats{

    char _DUMMY;

};


struct _4Tool{

    char _DUMMY;

};
 void run__4ToolFi(struct _4Tool *, int) ;
 int peek__C4ToolFv(const  struct _4Tool *) ;
 int make__4ToolSFv(void) ;


