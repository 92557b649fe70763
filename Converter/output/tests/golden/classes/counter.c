/* Expected C for a class whose constructor also gets a helper for temporaries. */
typedef int bool;

struct _7Counter{

     int id;

};
 void __ct__7CounterFi(struct _7Counter *, int) ;
/* Returns the constructed object by value, so a construction can stand inside an expression. */
static struct _7Counter _opconstr___ct__7CounterFi(int _arg_0)
{
	struct _7Counter _3temp ; 
	__ct__7CounterFi(&_3temp,_arg_0);
	return _3temp;
}
 void __dt__7CounterFv(struct _7Counter *) ;
 int value__C7CounterFv(const  struct _7Counter *) ;


