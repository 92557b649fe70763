// Special function registers and bits at their addresses, an interrupt
// function in register bank 2, a local static counter.
sfr P1 = 0x90;
sfr TCON = 0x88;
sbit TR0 = 0x8C;
sbit LED = 0x90;
bit toggled;

void timer0() interrupt 1 using 2
{
    static unsigned char ticks = 0;
    ticks++;
    if (ticks == 100) {
        toggled = !toggled;
        LED = toggled;
        ticks = 0;
    }
}

int main()
{
    TR0 = 1;
    while (1)
        P1 = P1 | 0x01;
    return 0;
}
