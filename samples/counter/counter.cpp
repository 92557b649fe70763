#include "board.h"

/* A counter that toggles an LED every `period` ticks. */
class Counter {
public:
  Counter(unsigned int period) : period_(period), count_(0) {}
  bool tick() {
    if (++count_ < period_) return false;
    count_ = 0;
    return true;
  }
private:
  unsigned int period_;
  unsigned int count_;
};

#ifdef SLOW
Counter blink(TICKS(1000));
#else
Counter blink(TICKS(250));
#endif

unsigned char led;

void poll() {
  if (blink.tick()) led = !led;
}
