/* Lays out structs that begin with a table pointer, and for each an array of function addresses in
   fixed slot order. */
typedef int bool;

struct _5Shape{

     void **_vfptr;
     int size;

};
 void grow__5ShapeFi(struct _5Shape *, int) reentrant ;
 int area__5ShapeFv(struct _5Shape *) reentrant ;
static void * _VTBL__5Shape[] = {

    area__5ShapeFv,
    grow__5ShapeFi
};


struct _5Plain{

     struct _5Shape _base_struct;

};
 int area__5PlainFv(struct _5Plain *) reentrant ;
/* Slot order must match _VTBL__5Shape; only the area slot differs, grow__5ShapeFi is reused. */
static void * _VTBL__5Plain[] = {

    area__5PlainFv,
    grow__5ShapeFi
};


struct _4Pure{

     void **_vfptr;

};
 void run__4PureFv(struct _4Pure *) reentrant ;
static void * _VTBL__4Pure[] = {

    0,
    run__4PureFv,
    0
};


