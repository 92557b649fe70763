/* Nested structs come out innermost first, because each outer one holds the inner by value and
   needs its complete type. The function definitions follow all the structs. */
typedef int bool;

struct _5Outer;
struct _Q35Outer5Inner4Deep{

     char d;

};


struct _Q25Outer5Inner{

     int v;
     struct _Q35Outer5Inner4Deep deep;

};
 void get__Q25Outer5InnerFv(struct _Q25Outer5Inner *) ;


struct _5Outer{

     struct _Q25Outer5Inner i;

};
 void put__5OuterFv(struct _5Outer *) ;
void get__Q25Outer5InnerFv(struct _Q25Outer5Inner *__156765__this) 
{
}

void put__5OuterFv(struct _5Outer *__156765__this) 
{
}



