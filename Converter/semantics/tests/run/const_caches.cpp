// A const member function that keeps a cache and a read count without
// mutable, through a cast of this, and a statistics object whose const
// touch() counts through a pointer member to its own storage; copies
// point at their own.
extern "C" int printf(const char *, ...);

class Sensor {
 public:
  Sensor(int base) : raw(base), reads(0), cacheValid(0), cached(0) {}
  int value() const {
    Sensor *self = (Sensor *)this;
    self->reads++;
    if (!cacheValid) {
      self->cached = raw * 2 + 1;
      self->cacheValid = 1;
    }
    return cached;
  }
  int value() { return raw; }
  void set(int v) { raw = v; cacheValid = 0; }
  int readCount() const { return reads; }
 private:
  int raw;
  int reads;
  int cacheValid;
  int cached;
};

class Stats {
 public:
  Stats() : hits(&hitStore), hitStore(0) {}
  Stats(const Stats &o) : hits(&hitStore), hitStore(*o.hits) {}
  Stats &operator=(const Stats &o) { hitStore = *o.hits; return *this; }
  void touch() const { ++*hits; }
  int count() const { return *hits; }
 private:
  int *const hits;
  int hitStore;
};

static int peek(const Sensor &s) { return s.value(); }

int main() {
  Sensor s(10);
  const Sensor &c = s;
  int cv = c.value();
  printf("%d %d %d\n", cv, s.value(), peek(s));
  s.set(20);
  int p1 = peek(s);
  int p2 = c.value();
  printf("%d %d reads %d\n", p1, p2, c.readCount());
  Stats a;
  const Stats &ca = a;
  ca.touch();
  ca.touch();
  Stats b = a;
  b.touch();
  printf("a %d b %d\n", a.count(), b.count());
  a = b;
  ca.touch();
  printf("a %d b %d\n", a.count(), b.count());
  return 0;
}
