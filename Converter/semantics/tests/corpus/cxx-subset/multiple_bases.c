// ec++ only: C++ has multiple inheritance; Embedded C++ refuses it, naming it.
class Timer { public: int ticks; };
class Uart { public: int baud; };

class Board : public Timer, public Uart {   // expect T106
 public:
  int id;
};
