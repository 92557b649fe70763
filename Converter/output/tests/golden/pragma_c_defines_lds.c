
/*
 * Leaves a macro and the function using it unexpanded among the generated C, and main returns
 * state through the wrapped _44__main__Fv.
 */
#line 1 "pragma_c_defines.cpp" 


typedef int bool; unsigned char _71__0state=0;

/* The argument is evaluated twice, so one with side effects would apply them twice. */
#define TWICE(x) ((x) + (x))
static unsigned char twice(unsigned char x) { return TWICE(x); }
#undef TWICE
#line 9 "pragma_c_defines.cpp" 
void _2initializer(void);void _2cleaner(void);int _44__main__Fv(void) 
{
    {auto  int _Return_Var;_Return_Var=(_71__0state);return _Return_Var;}
}
#line 14 "pragma_c_defines.cpp" 
void _2init_module_pragma__c__defines_1cpp(void) {}
void _2destr_module_pragma__c__defines_1cpp(void) {}
#line 9 "pragma_c_defines.cpp" 
int main(void) { int ret_val;_2initializer();(ret_val=_44__main__Fv());_2cleaner();return ret_val;}
