// ec++ only: a timer tick shared by an interrupt and two tasks.
sfr TMOD = 0x89;
sfr TL0 = 0x8A;
sfr TH0 = 0x8C;
sfr IE = 0xA8;
sbit TR0 = 0x88 ^ 4;
sbit ET0 = IE ^ 1;

unsigned int volatile idata ticks;
unsigned char bdata events;
sbit tickEvent = events ^ 0;
sbit slowEvent = events ^ 7;

void timer0(void) interrupt 1 using 2 {
  // 0xFC18 is 64536, so the timer overflows 1000 counts later; mode 1 has no automatic reload.
  TH0 = 0xFC;
  TL0 = 0x18;
  ticks++;
  tickEvent = 1;
  // True once per 1024 ticks; the 16-bit wrap keeps the spacing, as 65536 is a multiple of 1024.
  if ((ticks & 0x3FF) == 0) slowEvent = 1;
}

void blinker(void) _task_ 1 {
  for (;;) {
    if (slowEvent) {
      slowEvent = 0;
    }
  }
}

void poller(void) _task_ 2 {
  unsigned int seen;
  seen = 0;
  for (;;) {
    if (tickEvent) {
      tickEvent = 0;
      seen++;
    }
  }
}

void timerStart(void) {
  TMOD = 0x01;
  ET0 = 1;
  TR0 = 1;
}
