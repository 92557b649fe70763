// CRC-8 and CRC-16 over a message: a table class built in its
// constructor, a const global table object, checksums by reference out
// parameters, and an abstract checksum with two implementations.
extern "C" int printf(const char *format, ...);

class Checksum {
public:
  virtual ~Checksum() {}
  virtual void reset() = 0;
  virtual void add(unsigned char b) = 0;
  virtual unsigned int value() const = 0;
  // The count runs down to zero, so an n of zero or less adds nothing.
  void addAll(const unsigned char *p, int n) { while (n-- > 0) add(*p++); }
};

class Crc8Table {
  unsigned char table[256];
public:
  Crc8Table(unsigned char poly) {
    for (int i = 0; i < 256; ++i) {
      unsigned char c = (unsigned char)i;
      // Each round shifts out the top bit and folds poly in if that bit was set. With poly 0x07,
      // entry 1 reaches 0x80 after seven rounds; the eighth gives 0x107, which the cast cuts to
      // 0x07.
      for (int b = 0; b < 8; ++b) c = (unsigned char)((c & 0x80) ? (c << 1) ^ poly : c << 1);
      table[i] = c;
    }
  }
  unsigned char operator[](unsigned char i) const { return table[i]; }
};

const Crc8Table crc8Table(0x07);

class Crc8 : public Checksum {
  unsigned char crc;
public:
  Crc8() : crc(0) {}
  void reset() { crc = 0; }
  // The table entry already holds the effect of eight shifts, so one lookup takes in a whole byte.
  void add(unsigned char b) { crc = crc8Table[(unsigned char)(crc ^ b)]; }
  unsigned int value() const { return crc; }
};

class Crc16 : public Checksum {
  unsigned int crc;
public:
  Crc16() : crc(0xFFFF) {}
  void reset() { crc = 0xFFFF; }
  void add(unsigned char b) {
    // The byte enters at bits 8 to 15 because the loop tests bit 15; the 0xFFFF mask holds crc to
    // 16 bits where unsigned int is wider.
    crc ^= (unsigned int)b << 8;
    for (int i = 0; i < 8; ++i) crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) & 0xFFFF : (crc << 1) & 0xFFFF;
  }
  unsigned int value() const { return crc; }
};

void check(Checksum &c, const char *text, unsigned int &out) {
  // Clears what the last message left in c; an empty text then yields the start value, 0 for Crc8
  // and ffff for Crc16.
  c.reset();
  int n = 0;
  while (text[n]) ++n;
  c.addAll((const unsigned char *)text, n);
  out = c.value();
}

int main() {
  Crc8 a;
  Crc16 b;
  Checksum *all[2] = { &a, &b };
  const char *messages[3] = { "123456789", "", "firmware" };
  for (int m = 0; m < 3; ++m)
    for (int k = 0; k < 2; ++k) {
      unsigned int v = 0;
      check(*all[k], messages[m], v);
      printf("%d %d %04x\n", m, k, v);
    }
  printf("%02x %02x\n", crc8Table[1], crc8Table[255]);
  return 0;
}
