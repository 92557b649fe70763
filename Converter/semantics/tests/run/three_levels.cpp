// Three levels: the middle class adds no virtual functions of its own,
// the base's virtuals are overridden at the bottom; virtual calls from
// constructors and destructors reach the version of the class being
// built or ended.
extern "C" int printf(const char *, ...);

class Sensor {
 public:
  Sensor(int a) : addr(a) { printf("Sensor ctor sees %s\n", kind()); report(); }
  virtual ~Sensor() { printf("~Sensor sees %s\n", kind()); }
  virtual const char *kind() const { return "sensor"; }
  virtual int read() { return addr; }
  void report() { printf("report %s %d\n", kind(), read()); }
 protected:
  int addr;
};

class I2cSensor : public Sensor {
 public:
  I2cSensor(int a) : Sensor(a), bus(1) { printf("I2cSensor ctor sees %s\n", kind()); report(); }
  ~I2cSensor() { printf("~I2cSensor sees %s\n", kind()); }
  int busNumber() const { return bus; }
 protected:
  int bus;
};

class Thermometer : public I2cSensor {
 public:
  Thermometer(int a, int o) : I2cSensor(a), offset(o) { printf("Thermometer ctor sees %s\n", kind()); report(); }
  ~Thermometer() { printf("~Thermometer sees %s\n", kind()); }
  const char *kind() const { return "thermo"; }
  int read() { return addr * 2 + offset; }
 private:
  int offset;
};

static int poll(I2cSensor &s) { return s.read() + s.busNumber(); }

int main() {
  Thermometer t(0x48, 3);
  Sensor *s = &t;
  I2cSensor *m = &t;
  printf("via base %s %d\n", s->kind(), s->read());
  printf("via middle %s %d\n", m->kind(), m->read());
  printf("poll %d\n", poll(t));
  printf("qualified %d\n", t.Sensor::read());
  Sensor *h = new Thermometer(0x10, 1);
  printf("heap %s %d\n", h->kind(), h->read());
  delete h;
  I2cSensor plain(5);
  printf("plain %s %d\n", plain.kind(), poll(plain));
  return 0;
}
