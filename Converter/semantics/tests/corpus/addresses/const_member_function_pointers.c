// A pointer to a const member function takes only a const member function,
// and a pointer to a non-const one only a non-const one: the qualifiers of
// "this" are part of the member function's type.
class Sensor {
 public:
  int read() { return 1; }
  int peek() const { return 2; }
};
int (Sensor::*reader)() const = &Sensor::read;   // expect T257
int (Sensor::*peeker)() const = &Sensor::peek;
int (Sensor::*writer)() = &Sensor::peek;         // expect T257
int (Sensor::*sampler)() = &Sensor::read;
int main() { return (Sensor().*peeker)() + (Sensor().*sampler)(); }
