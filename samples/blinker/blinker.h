// A light that blinks with a period of its own.
#ifndef BLINKER_H
#define BLINKER_H

class Blinker {
public:
  Blinker(unsigned char period);
  // One tick; true when the light changed.
  bool tick();
  unsigned char on;
  unsigned char changes;
private:
  unsigned char period_;
  unsigned char count_;
};

#endif
