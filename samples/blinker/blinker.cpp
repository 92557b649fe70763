// The blinker's counting.
#include "blinker.h"

Blinker::Blinker(unsigned char period) : on(0), changes(0), period_(period), count_(0) {}

bool Blinker::tick() {
  ++count_;
  // A period of 0 acts like 1: every tick changes the light.
  if (count_ < period_) return false;
  count_ = 0;
  on = !on;
  ++changes;
  return true;
}
