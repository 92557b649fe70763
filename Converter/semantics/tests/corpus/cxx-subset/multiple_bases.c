// ec++ only: C++ has multiple and virtual inheritance; Embedded C++ refuses both, naming them.
class Timer { public: int ticks; };
class Uart { public: int baud; };

class Board : public Timer, public Uart {   // expect T106
 public:
  int id;
};

class SharedTimer : virtual public Timer {  // expect T106
 public:
  int mode;
};
