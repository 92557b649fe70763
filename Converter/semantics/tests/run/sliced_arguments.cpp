// Objects of derived classes passed by value to parameters of a base
// class, one and two levels up, from variables, from a call's result and
// from a reference: the callee gets the base part, whose virtual calls
// reach the base's functions; also a base kept as a member. The copy
// constructors print nothing, since the two builds copy at other places
// (see README).
// sdcc cannot build: class objects passed and returned by value ("SDCC
// cannot pass structure as function argument", "Function cannot return
// aggregate")
extern "C" int printf(const char *, ...);

struct Sensor {
  int id;
  Sensor(int i) : id(i) {}
  Sensor(const Sensor &o) : id(o.id) {}
  virtual ~Sensor() {}
  virtual int read() const { return id; }
};

struct Thermo : Sensor {
  int offset;
  Thermo(int i, int o) : Sensor(i), offset(o) {}
  int read() const { return id * 100 + offset; }
};

struct Probe : Thermo {
  int gain;
  Probe(int i) : Thermo(i, 7), gain(3) {}
  int read() const { return Thermo::read() * gain; }
};

struct Plain {
  int p;
};

struct Tagged : Plain {
  int tag;
};

static int readCopy(Sensor s) { return s.read(); }
static int readThermo(Thermo t) { return t.read(); }
static int plainOf(Plain p) { return p.p; }
static Thermo makeThermo(int i) { return Thermo(i, 1); }
static int viaReference(const Thermo &t) { return readCopy(t); }

struct Slot {
  Sensor kept;
  Slot(const Sensor &s) : kept(s) {}
};

int main() {
  Thermo t(2, 5);
  Probe p(4);
  printf("%d %d %d\n", readCopy(t), readCopy(p), readThermo(p));
  printf("%d %d\n", readCopy(makeThermo(6)), viaReference(p));
  Tagged tagged;
  tagged.p = 11;
  tagged.tag = 12;
  printf("plain %d\n", plainOf(tagged));
  Slot slot(p);
  printf("slot %d %d\n", slot.kept.read(), readCopy(slot.kept));
  return 0;
}
