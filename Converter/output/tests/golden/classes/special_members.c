/* Expected C prototypes for a constructor, a destructor, operators and a conversion, each taking
   the object pointer first. */
typedef int bool;

struct _3Num{

     int v;

};
 void __ct__3NumFi(struct _3Num *, int) ;
 void __dt__3NumFv(struct _3Num *) ;
 struct _3Num __pl__3NumF3Num(struct _3Num *, struct _3Num) ;
 struct _3Num * __ls__3NumFi(struct _3Num *, int) ;
 int __opi__3NumFv(struct _3Num *) ;
 void go__3NumFv(struct _3Num *) ;
 void go__3NumFv(struct _3Num *) ;


