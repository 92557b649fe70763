/* Expected C for a base and a derived class with virtual functions. The derived struct starts with
   the base, and so shares its _vfptr; both tables use the same slot order and end with 0. */
typedef int bool;

struct _5Shape{

     void **_vfptr;
     int side;

};
 void __ct__5ShapeFi(struct _5Shape *, int) ;
 int area__5ShapeFv(struct _5Shape *) reentrant ;
 char name__5ShapeFv(struct _5Shape *) reentrant ;
static void * _VTBL__5Shape[] = {

    area__5ShapeFv,
    name__5ShapeFv,
    0
};


struct _6Square{

     struct _5Shape _base_struct;

};
 void __ct__6SquareFi(struct _6Square *, int) ;
 int area__6SquareFv(struct _6Square *) reentrant ;
/* Slot 0 holds the overriding area, while slot 1 keeps the inherited name__5ShapeFv. */
static void * _VTBL__6Square[] = {

    area__6SquareFv,
    name__5ShapeFv,
    0
};


