// Sensors on a bus: a base with a protected constructor, pure virtual
// reads, a derived class with a const member set in its constructor, an
// array of base pointers from new, virtual destructors through them, and
// static factories.
extern "C" int printf(const char *format, ...);

class Sensor {
protected:
  const int address;
  Sensor(int a) : address(a) {}
public:
  virtual ~Sensor() { printf("~sensor %d\n", address); }
  virtual int read() = 0;
  virtual const char *kind() const = 0;
  int at() const { return address; }
};

class Thermo : public Sensor {
  const int offset;
  int calls;
public:
  Thermo(int a, int off) : Sensor(a), offset(off), calls(0) {}
  ~Thermo() { printf("~thermo %d calls\n", calls); }
  int read() { ++calls; return 20 + offset + calls; }
  const char *kind() const { return "thermo"; }
  static Sensor *make(int a) { return new Thermo(a, a % 3); }
};

class Switch : public Sensor {
  bool on;
public:
  Switch(int a) : Sensor(a), on(false) {}
  int read() { on = !on; return on ? 1 : 0; }
  const char *kind() const { return "switch"; }
  static Sensor *make(int a) { return new Switch(a); }
};

typedef Sensor *(*Factory)(int);

int main() {
  Factory factories[2] = { &Thermo::make, &Switch::make };
  Sensor *bus[4];
  for (int i = 0; i < 4; ++i) bus[i] = factories[i % 2](0x40 + i);
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 4; ++i)
      printf("%s@%x=%d\n", bus[i]->kind(), bus[i]->at(), bus[i]->read());
  for (int i = 3; i >= 0; --i) delete bus[i];
  return 0;
}
