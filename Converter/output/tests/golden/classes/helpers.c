/* Expected C for a class with several constructors and a destructor. The static helpers follow the
   prototype they call and either return a temporary by value or loop over an array. */
typedef int bool;

struct _4Cell{

     int v;

};
 void __ct__4CellFii(struct _4Cell *, int, int) ;
static struct _4Cell _opconstr___ct__4CellFii(int _arg_0, int _arg_1)
{
	struct _4Cell _3temp ; 
	__ct__4CellFii(&_3temp,_arg_0,_arg_1);
	return _3temp;
}
/* Every element is constructed with the same arguments. */
static void _ClassArrayInit___ct__4CellFii(struct _4Cell* _array, int _arg_0, int _arg_1, int _nItems)
{
	int _i;
	for (_i=0 ; _i<_nItems; _i++ )
		__ct__4CellFii(_array + _i,_arg_0,_arg_1);
}

 void __ct__4CellFRl(struct _4Cell *, long*) ;
static struct _4Cell _opconstr___ct__4CellFRl(long *_arg_0)
{
	struct _4Cell _3temp ; 
	__ct__4CellFRl(&_3temp,_arg_0);
	return _3temp;
}
 void __ct__4CellFRC4Cell(struct _4Cell *, const  struct _4Cell*) ;
static void _ClassArrayCopy___ct__4CellFRC4Cell(struct _4Cell* _array_dest, struct _4Cell* _array_source, int _nItems)
{
	int _i;
	for (_i=0 ; _i<_nItems; _i++ )
		__ct__4CellFRC4Cell(_array_dest + _i, _array_source + _i);
}

 void __dt__4CellFv(struct _4Cell *) ;
static void _ClassArrayDest___dt__4CellFv(struct _4Cell* _array, int _nItems)
{
	int _i;
	/* Destroys from the last element to the first, the reverse of construction: for 3 items the
	   indexes are 2, 1, 0, and for 0 items the loop does not run. */
	for (_i=_nItems-1 ; _i>=0; _i-- )
		__dt__4CellFv(_array + _i);
}



