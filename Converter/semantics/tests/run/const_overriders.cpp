// A driver hierarchy whose status queries are const member functions: a
// derived class's function of the same name and parameters but without
// const does not override the const one (it hides it), so a call through
// a const base reference reaches the base's function, and a call through
// the derived class its own. Functions that keep the const override.
extern "C" int printf(const char *, ...);

class Driver {
 public:
  virtual int status() const { return 1; }
  virtual int flags() const { return 0x10; }
  virtual int reset() { return 100; }
  int query() const { return status() * 10 + flags(); }
};

class SpiDriver : public Driver {
 public:
  int status() { return 2; }                   // not const: hides, does not override
  int flags() const { return 0x20; }           // overrides
  int reset() { return 200; }                  // overrides
};

class FastSpi : public SpiDriver {
 public:
  int status() const { return 3; }             // overrides Driver::status
  virtual int status() { return 4; }           // overrides nothing of Driver
};

int main() {
  SpiDriver spi;
  FastSpi fast;
  const Driver& a = spi;
  const Driver& b = fast;
  Driver* p = &spi;
  printf("spi: status %d flags %d query %d reset %d\n", a.status(), a.flags(), a.query(), p->reset());
  printf("spi direct: status %d\n", spi.status());
  printf("fast: status %d flags %d query %d\n", b.status(), b.flags(), b.query());
  SpiDriver& s = fast;
  const FastSpi& cf = fast;
  printf("fast as spi: status %d, const fast %d, fast %d\n", s.status(), cf.status(), fast.status());
  return 0;
}
