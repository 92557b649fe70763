// ec++ only: a serial driver on the 8051's UART, with its registers and bits.
sfr SCON = 0x98;
sfr SBUF = 0x99;
sfr IE = 0xA8;
sfr TMOD = 0x89;
sfr TH1 = 0x8D;
sbit RI = SCON ^ 0;
sbit TI = SCON ^ 1;
sbit ES = IE ^ 4;
sbit EA = 0xA8 ^ 7;
sbit TR1 = 0x88 ^ 6;

unsigned char xdata rxRing[16];
unsigned char data rxHead;
unsigned char data rxTail;
bit txBusy;

void serialIsr(void) interrupt 4 using 1 {
  if (RI) {
    RI = 0;
    // The index runs freely and is masked on use: rxHead 17 lands in slot 1.
    rxRing[rxHead & 15] = SBUF;
    rxHead++;
  }
  if (TI) {
    TI = 0;
    txBusy = 0;
  }
}

void uartInit(void) {
  SCON = 0x50;
  TMOD = TMOD | 0x20;
  TH1 = 0xFD;
  TR1 = 1;
  ES = 1;
  EA = 1;
}

void uartPut(unsigned char c) {
  while (txBusy) {
  }
  // Set before SBUF is written; the other way round, the interrupt could clear it first and the
  // next call would wait forever.
  txBusy = 1;
  SBUF = c;
}

int uartGet(void) {
  unsigned char c;
  if (rxHead == rxTail) return -1;
  c = rxRing[rxTail & 15];
  rxTail++;
  return c;
}
