// Peripheral drivers behind a pure virtual interface: global driver
// objects reached through a constant table of base pointers, a driver
// that calls its base's implementation, a third level that overrides one
// function only, and drivers made on the heap and deleted through the
// base in reverse order.
extern "C" int printf(const char *, ...);

class Driver {
 public:
  Driver(const char *n) : name(n), opened(0) { printf("Driver(%s)\n", name); }
  virtual ~Driver() { printf("~Driver(%s)\n", name); }
  virtual int open() = 0;
  virtual int write(unsigned char b) = 0;
  virtual int status() const { return opened; }
  const char *label() const { return name; }
 protected:
  const char *name;
  int opened;
};

class UartDriver : public Driver {
 public:
  UartDriver(int b) : Driver("uart"), baud(b), sent(0) { printf("Uart(%d)\n", baud); }
  ~UartDriver() { printf("~Uart sent %d\n", sent); }
  int open() { opened = 1; return baud / 100; }
  int write(unsigned char b) { sent++; return b + 1; }
 private:
  int baud;
  int sent;
};

class SpiDriver : public Driver {
 public:
  SpiDriver(int c) : Driver("spi"), chip(c), last(0) { printf("Spi(%d)\n", chip); }
  ~SpiDriver() { printf("~Spi last %d\n", last); }
  int open() { opened = 2; return chip; }
  int write(unsigned char b) { last = b; return b ^ 0x55; }
  int status() const { return Driver::status() * 10 + chip; }
 private:
  int chip;
  int last;
};

class LoopbackSpi : public SpiDriver {
 public:
  LoopbackSpi() : SpiDriver(7) { printf("Loopback\n"); }
  ~LoopbackSpi() { printf("~Loopback\n"); }
  int write(unsigned char b) { return SpiDriver::write(b) + 1000; }
};

UartDriver uart0(9600);
SpiDriver spi1(3);
LoopbackSpi loop2;

Driver *const drivers[] = { &uart0, &spi1, &loop2 };
const int driverCount = sizeof drivers / sizeof drivers[0];

static int probe(Driver &d) { return d.open() + d.status(); }

int main() {
  for (int i = 0; i < driverCount; ++i) {
    Driver *d = drivers[i];
    printf("%s probe %d\n", d->label(), probe(*d));
    int sum = 0;
    for (unsigned char b = 1; b < 4; ++b) sum += d->write(b);
    printf("%s sum %d status %d\n", drivers[i]->label(), sum, drivers[i]->status());
  }
  Driver *heap[2];
  heap[0] = new UartDriver(1200);
  heap[1] = new LoopbackSpi;
  for (int i = 1; i >= 0; --i) {
    printf("heap %s %d\n", heap[i]->label(), heap[i]->write((unsigned char)(i + 10)));
    delete heap[i];
  }
  return 0;
}
