/* A class local to work is written at file level, before the function using it. */
typedef int bool;

struct _Q22L15Local{

     int n;

};


void work__Fv(void) 
{
     struct _Q22L15Local l;
}

