
#line 1 "pragmas.cpp" /0
#pragma src
typedef int bool;
#pragma small

#line 3 "pragmas.cpp" /0
#pragma ot(3)
#pragma ot(6,SPEED)
#pragma warninglevel(2)
 unsigned char _71__0state=0;
#line 8 "pragmas.cpp" /0

unsigned char plain_c = 4;
/* The sum is cut back to unsigned char: with 8-bit chars, 200 gives 400 - 256 = 144. */
static unsigned char twice(unsigned char x) { return x + x; }
#line 12 "pragmas.cpp" /0

/* Leaves state at 2: it stores 1 first and adds 1 after the assembler blocks. */
void _84_step__Fv(void) 
{
    (_71__0state=1);
    #pragma asm
nop
    #pragma endasm

#line 17 "pragmas.cpp" /0
    #pragma asm
        mov a,#2
        add a,#1
        mov r7,a
    #pragma endasm

#line 21 "pragmas.cpp" /0
    
    #pragma asm
 
    #pragma endasm

#line 23 "pragmas.cpp" /0
    #pragma save
    (_71__0state=((_71__0state)+1));
    #pragma restore
}
#line 28 "pragmas.cpp" /0
void _2initializer(void);void _2cleaner(void);int _44__main__Fv(void) 
{
    (_71__0state=0);
    {auto  int _Return_Var;_Return_Var=(_71__0state);return _Return_Var;}
}
#pragma save nolines
void _2init_module_pragmas_1cpp(void) 
{
    
}

void _2destr_module_pragmas_1cpp(void) 
{
    
}


#pragma restore

#line 28 "pragmas.cpp" /0
int main(void) { int ret_val;_2initializer();(ret_val=_44__main__Fv());_2cleaner();return ret_val;}
