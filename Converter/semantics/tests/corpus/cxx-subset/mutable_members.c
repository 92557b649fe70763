// ec++ only: C++ has mutable members; Embedded C++ refuses them, naming them.
class Sensor {
 public:
  int read() const { return raw; }
 private:
  mutable int reads;   // expect error
  int raw;
};
