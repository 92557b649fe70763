// Assembler blocks at file level, before, between and after functions:
// each reaches the C file on its source lines, once.
unsigned char state;
asm {
    mov a,#5
    mov r6,a
}
void step(void)
{
    state = 1;
}
asm inc r7
asm {
}
int main()
{
    step();
    return state;
}
