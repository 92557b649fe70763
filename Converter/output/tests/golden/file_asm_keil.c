
/*
 * Keeps assembler blocks at file level in their places between the C functions. The outer main
 * wraps _44__main__Fv between _2initializer and _2cleaner.
 */
#line 1 "file_asm.cpp" /0
#pragma src

typedef int bool; unsigned char _71__0state=0;
#pragma asm
    mov a,#5
    mov r6,a
#pragma endasm

#line 7 "file_asm.cpp" /0

void _84_step__Fv(void) 
{
    (_71__0state=1);
}
#pragma asm
inc r7
#pragma endasm

#line 13 "file_asm.cpp" /0
#pragma asm
#pragma endasm

#line 14 "file_asm.cpp" /0

void _2initializer(void);void _2cleaner(void);int _44__main__Fv(void) 
{
    /* Must run before state is read: it stores the 1 that is then returned. */
    _84_step__Fv();
    {auto  int _Return_Var;_Return_Var=(_71__0state);return _Return_Var;}
}
#pragma save nolines
void _2init_module_file__asm_1cpp(void) 
{
    
}

void _2destr_module_file__asm_1cpp(void) 
{
    
}


#pragma restore

#line 15 "file_asm.cpp" /0
/* The result is held in ret_val so that _2cleaner can run before it is returned. */
int main(void) { int ret_val;_2initializer();(ret_val=_44__main__Fv());_2cleaner();return ret_val;}
