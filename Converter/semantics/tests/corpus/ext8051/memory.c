// ec++ only: tables in code space, buffers at fixed addresses and pointers
// into each memory space, the pointers themselves kept in data.
unsigned char code segments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
char code banner[] = "norvane";
unsigned char xdata frame[64] _at_ 0x4000;
unsigned int xdata status _at_ 0x4040;
unsigned char idata stack[8] _at_ 0x80;
unsigned char pdata page[16];
unsigned char data fast;

unsigned char code * data digit;
unsigned char xdata * data cursor;
unsigned char idata * data top;
char code * idata message;
unsigned char xdata * xdata * data window;
unsigned char *generic;

void show(unsigned char n) {
  digit = &segments[n % 10];
  cursor = frame;
  *cursor = *digit;
  cursor++;
  top = stack;
  *top = fast;
  message = banner;
  generic = page;
}

unsigned char checksum(void) {
  unsigned char sum;
  unsigned char xdata * data p;
  sum = 0;
  for (p = frame; p != frame + 64; p++) sum += *p;
  status = sum;
  return sum;
}
