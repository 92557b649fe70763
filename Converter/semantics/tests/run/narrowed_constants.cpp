// Masks and status bytes through constants narrowed by casts and by their
// declared types: each constant holds the value its type holds (a byte
// keeps its low eight bits, a signed byte its sign), in comparisons, in
// case labels, in tables and in arithmetic.
extern "C" int printf(const char *, ...);

const unsigned char HIGH_NIBBLE = ~0x0F;          // 0xF0
const unsigned char ALL_SET = (unsigned char)-1;  // 0xFF
const char OVERFLOW_MARK = (char)200;             // -56
const signed char UNDER = (signed char)-129;      // 127
const unsigned short WRAP = (unsigned short)65537L;  // 1
const short NEG_SHORT = (short)0x8001L;           // -32767
const unsigned char status_codes[] = {(unsigned char)0x1FF, (unsigned char)-2, 300, 0x80};

enum { READY = (unsigned char)0x101 };            // 1

class StatusPort {
 public:
  StatusPort(unsigned char value) : value_(value) {}
  bool highNibbleSet() const { return (value_ & HIGH_NIBBLE) == HIGH_NIBBLE; }
  bool allSet() const { return value_ == ALL_SET; }
  unsigned char value() const { return value_; }

 private:
  unsigned char value_;
};

int classify(unsigned char byte) {
  switch (byte) {
    case (unsigned char)0x1FF: return 1;
    case (unsigned char)-2: return 2;
    case (unsigned char)300: return 3;
    default: return 0;
  }
}

int main() {
  unsigned char port = 0xF3;
  if ((port & HIGH_NIBBLE) == HIGH_NIBBLE) printf("high nibble of %d set\n", port);
  else printf("high nibble of %d clear\n", port);
  StatusPort a(0xFF), b(0x3C);
  printf("a: %d %d, b: %d %d\n", a.highNibbleSet(), a.allSet(), b.highNibbleSet(), b.allSet());
  printf("mask %d all %d mark %d under %d wrap %d neg %d\n", HIGH_NIBBLE, ALL_SET, OVERFLOW_MARK, UNDER, WRAP,
         NEG_SHORT);
  printf("direct %d %d %d %d\n", (unsigned char)-1, (char)200, (unsigned char)0x1234, (signed char)0x80);
  printf("sum %d\n", (unsigned char)250 + (unsigned char)10);
  long widened = (long)(unsigned char)-1;
  long widenedShort = (long)(unsigned short)-1;
  printf("long %ld %ld\n", widened, widenedShort);
  for (int i = 0; i < 4; i++) printf("code %d class %d\n", status_codes[i], classify(status_codes[i]));
  printf("ready %d\n", (int)READY);
  unsigned char reg = 0;
  reg |= (unsigned char)0x101;
  reg += (unsigned char)0x1FE;
  printf("reg %d\n", reg);
  return (port & ~HIGH_NIBBLE) == 3 ? 0 : 1;
}
