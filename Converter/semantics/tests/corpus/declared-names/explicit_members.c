// 'explicit' on member functions that are no constructors: reported once per
// return type within a unit, and again in the next unit of the same process
// (ecpp-sem --repeat translates this file several times). A destructor,
// which has no return type either, is refused at its own line, once when
// it is defined in its class.
class Port {
 public:
  explicit int read();              // expect T405
  explicit int write(int value);
  explicit char status();           // expect T405
  explicit Port(int address);
  explicit ~Port();                 // expect T405
};

class Gate {
 public:
  explicit ~Gate() {}               // expect T405
};
