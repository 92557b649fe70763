
/*
 * Expresses for loops as while loops in blocks of their own, passes return values through
 * _Return_Var and keeps a function's static at file level. The outer main calls _2initializer,
 * _44__main__Fv and _2cleaner in that order and returns the middle result.
 */
#line 1 "lowered.cpp" 

typedef int bool;

int _74__0total=0;
unsigned char _43__0last=0;
#line 7 "lowered.cpp" 
/* The goto lands on i++; a continue in this while loop would skip the increment and stay at i == 3
   forever. */
int _68_sum__Fi(int _28___156765__n) 
{
    auto  int s=0;
    {auto  int i=0;while( ((i<_28___156765__n)) ) 
        {{{if (((i==3))) 
                        {goto _5temp_0;}
                    (s=s+i);}}_5temp_0:(i++);}}

    {auto  int _Return_Var;_Return_Var=s;return _Return_Var;}
}
#line 18 "lowered.cpp" 
int _43_firstOver__Fi(int _14___156765__a) 
{
    {;while( (1) ) 
        {{{if (((_14___156765__a>3))) 
                        {{auto  int _Return_Var;_Return_Var=_14___156765__a;return _Return_Var;}}
                    (_14___156765__a++);}}}}

}



/* File scope keeps the count between calls, and static keeps the name local to this C file. */
static  int _82__1lscount__0=0;
#line 27 "lowered.cpp" 
int _41_calls__Fv(void) 
{

    (_82__1lscount__0++);
    {auto  int _Return_Var;_Return_Var=_82__1lscount__0;return _Return_Var;}
}
#line 34 "lowered.cpp" 
void _67_keep__FPUc(unsigned char *_56___156765__where) 
{
    (_43__0last=(*_56___156765__where));
}
#line 39 "lowered.cpp" 
void _2initializer(void);void _2cleaner(void);int _44__main__Fv(void) 
{
    auto  int k=0;
    while( ((k<4)) ) 
    {(k++);
        /* A plain continue is enough here, because k++ has already run at the top of the loop. */
        if (((k==2))) 
            {continue;}
        (_74__0total=_74__0total+k);}

    {auto  int _Return_Var;_Return_Var=_74__0total;return _Return_Var;}
}
#line 51 "lowered.cpp" 
void _2init_module_lowered_1cpp(void) {}
void _2destr_module_lowered_1cpp(void) {}
#line 39 "lowered.cpp" 
int main(void) { int ret_val;_2initializer();(ret_val=_44__main__Fv());_2cleaner();return ret_val;}
