// A device class layer with a static registry: devices register in their
// constructor and leave it in their destructor, the registry finds them by
// name and type kind, static members count, a local static holds a default.
extern "C" int printf(const char *format, ...);
extern "C" int strcmp(const char *a, const char *b);

class Device {
  static Device *first;
  Device *next;
  const char *name;
protected:
  int kind;
public:
  static int count;
  // next takes the old head before the body replaces it, so the newest device comes first. Only
  // the pointer n is kept, so the string must outlive the device.
  Device(const char *n, int c) : next(first), name(n), kind(c) {
    first = this;
    ++count;
  }
  virtual ~Device() {
    // link addresses the pointer that leads to the current device, be it first or some next, so
    // the head needs no special case and devices can leave in any order.
    Device **link = &first;
    while (*link && *link != this) link = &(*link)->next;
    if (*link) *link = next;
    --count;
    printf("gone %s\n", name);
  }
  const char *label() const { return name; }
  virtual int poll() { return kind; }
  // Searches from the newest device, so of two with the same name the later one is returned; 0
  // means no match.
  static Device *find(const char *n) {
    for (Device *d = first; d; d = d->next)
      if (strcmp(d->name, n) == 0) return d;
    return 0;
  }
  static int sum() {
    int s = 0;
    for (Device *d = first; d; d = d->next) s += d->poll();
    return s;
  }
};
Device *Device::first = 0;
int Device::count = 0;

class Sensor : public Device {
  int reading;
public:
  Sensor(const char *n, int r) : Device(n, 10), reading(r) {}
  // Polling changes the reading, so Device::sum() has a side effect: a reading of 3 gives 13, then
  // 14.
  int poll() { return kind + reading++; }
};

class Relay : public Device {
public:
  bool closed;
  Relay(const char *n) : Device(n, 20), closed(false) {}
  int poll() { return closed ? kind + 1 : kind; }
};

Relay &defaultRelay() {
  // Built and registered on the first call, so the list and count lack it until then.
  static Relay fallback("fallback");
  return fallback;
}

int main() {
  Sensor t("temp", 3);
  {
    Relay r("pump");
    r.closed = true;
    printf("%d devices, sum %d\n", Device::count, Device::sum());
    Device *d = Device::find("pump");
    printf("found %s %d\n", d ? d->label() : "none", d ? d->poll() : -1);
  }
  printf("%d devices, sum %d\n", Device::count, Device::sum());
  printf("%s\n", Device::find("pump") ? "pump" : "no pump");
  Relay &f = defaultRelay();
  f.closed = true;
  printf("%d devices, sum %d, %s\n", Device::count, Device::sum(), defaultRelay().label());
  Device *s = new Sensor("extra", 1);
  printf("%d\n", Device::find("extra")->poll());
  delete s;
  // Only temp and the fallback relay are still registered here.
  return Device::count == 2 ? 0 : 1;
}
