/* Expected C for a class with a single int: prototypes for assignment, copying, default
   construction and destruction, together with the static helpers that apply them to arrays or
   build a temporary. */
typedef int bool;

struct _4Auto{

     int v;

};
 struct _4Auto * __as__4AutoFRC4Auto(struct _4Auto *, const  struct _4Auto*) ;
 void __ct__4AutoFRC4Auto(struct _4Auto *, const  struct _4Auto*) ;
static void _ClassArrayCopy___ct__4AutoFRC4Auto(struct _4Auto* _array_dest, struct _4Auto* _array_source, int _nItems)
{
	int _i;
	for (_i=0 ; _i<_nItems; _i++ )
		__ct__4AutoFRC4Auto(_array_dest + _i, _array_source + _i);
}

 void __ct__4AutoFv(struct _4Auto *) ;
static struct _4Auto _opconstr___ct__4AutoFv()
{
	struct _4Auto _3temp ; 
	__ct__4AutoFv(&_3temp);
	return _3temp;
}
static void _ClassArrayInit___ct__4AutoFv(struct _4Auto* _array, int _nItems)
{
	int _i;
	for (_i=0 ; _i<_nItems; _i++ )
		__ct__4AutoFv(_array + _i);
}

 void __dt__4AutoFv(struct _4Auto *) ;
static void _ClassArrayDest___dt__4AutoFv(struct _4Auto* _array, int _nItems)
{
	int _i;
	/* The index must be signed, since the loop ends when it reaches -1. */
	for (_i=_nItems-1 ; _i>=0; _i-- )
		__dt__4AutoFv(_array + _i);
}



