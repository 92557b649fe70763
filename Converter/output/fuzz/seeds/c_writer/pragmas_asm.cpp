// Pragmas, inline assembler and C lines for the back end.
#pragma small
#pragma OT(3)
#pragma OT(6, SPEED)
#pragma WARNINGLEVEL(2)
unsigned char state;

#pragma C
unsigned char plain_c = 4;
static unsigned char twice(unsigned char x) { return x + x; }
#pragma END_C

void step(void)
{
    state = 1;
    asm nop
    asm {
        mov a,#2
        add a,#1
        mov r7,a
    }
    asm { }
#pragma save
    state = state + 1;
#pragma restore
}

int main()
{
    state = 0;
    return state;
}
