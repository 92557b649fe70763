// A function with a class of its own, then statements: every statement
// line after the class keeps its code (marked "// @"), and the warning of
// a later line is reported on that line ("// @warning").
volatile unsigned char port;
volatile int scaled;

int scale(int raw) {
  class Filter {
   public:
    Filter(int k) : k_(k) {}
    int apply(int v) const { return v * k_; }   // @
   private:
    int k_;
  };
  port = 1;                                     // @
  Filter f(3);                                  // @
  port = 2;                                     // @
  port == 4;                                    // @warning
  scaled = f.apply(raw);                        // @
  return scaled;                                // @
}

void blink() {
  struct Led {
    unsigned char mask;
    void on() { port |= mask; }                 // @
  };
  Led led;
  led.mask = 4;                                 // @
  led.on();                                     // @
  port ^= 8;                                    // @
}

int main() {
  volatile int x = scale(2);                    // @
  blink();                                      // @
  return x == 6 ? 0 : 1;                        // @
}
