// ec++ only: lines written to the C file as they are, and inline assembler.
#pragma C
static unsigned char shadow = 0;
static void remember(unsigned char v) { shadow = v; }
#pragma END_C

sfr P1 = 0x90;
unsigned char count;

void pulse(void) {
  count++;
  asm nop
  asm {
    setb P1.0
    nop
    clr P1.0
  }
}

asm {
  ; a module-level block
}

void quiet(void) {
  asm { }
}
