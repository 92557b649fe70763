// Classes with const and reference data members, as firmware holds a pin
// number or a port: the generated copy constructor copies them (also
// through a base, a member object, an array of const elements and a const
// member of class type), objects go by value into functions and stand in
// arrays, and a class with such a member that declares its own assignment
// is assigned through it.
// sdcc cannot build: a class object is passed by value ("SDCC cannot pass
// structure ... as function argument", "Function cannot return aggregate")
extern "C" int printf(const char *, ...);

struct Pin {
  const int port;
  const int pos;
  Pin(int p, int b) : port(p), pos(b) {}
  int mask() const { return 1 << pos; }
};

// A reference to the port's latch beside a const pin.
struct Output {
  Pin pin;
  int &latch;
  Output(int p, int b, int &l) : pin(p, b), latch(l) {}
  void set() const { latch |= pin.mask(); }
  void clear() const { latch &= ~pin.mask(); }
};

// A const member of class type whose copy constructor shows itself.
struct Calibration {
  int offset;
  Calibration(int o) : offset(o) {}
  Calibration(const Calibration &o) : offset(o.offset) { printf("Calibration copy %d\n", o.offset); }
};

struct Sensor : Pin {
  const Calibration cal;
  Sensor(int p, int b, int o) : Pin(p, b), cal(o) {}
  int read(int raw) const { return raw + cal.offset; }
};

// A table of const scalars filled by its brace list.
struct Table {
  const int limits[2];
  int hits;
};

// A default-constructed const element type fills a const array.
struct Level {
  int v;
  Level() : v(3) {}
};

struct Ladder {
  const Level steps[3];
  int used;
};

// Its own assignment keeps the const pin and takes the count.
struct Counter {
  const int id;
  int count;
  Counter(int i) : id(i), count(0) {}
  Counter &operator=(const Counter &o) {
    count = o.count;
    return *this;
  }
};

static int describe(Pin p) {
  printf("pin %d.%d mask %d\n", p.port, p.pos, p.mask());
  return p.port * 8 + p.pos;
}

static void pulse(Output o) {
  o.set();
  printf("pulse latch %d\n", o.latch);
  o.clear();
}

static int sample(Sensor s, int raw) { return s.read(raw); }

int main() {
  Pin led(1, 3);
  Pin copy(led);
  Pin other = copy;
  printf("copy %d.%d other %d.%d\n", copy.port, copy.pos, other.port, other.pos);
  printf("code %d\n", describe(led));

  int p1 = 0;
  Output out(1, 2, p1);
  Output twin(out);
  twin.set();
  printf("after twin set p1=%d\n", p1);
  pulse(out);
  printf("after pulse p1=%d\n", p1);

  Pin row[3] = {Pin(0, 1), Pin(2, 5), led};
  int sum = 0;
  for (int i = 0; i < 3; i++) sum += describe(row[i]);
  printf("sum %d\n", sum);

  int p2 = 0;
  Output outs[2] = {Output(2, 0, p2), Output(2, 7, p2)};
  for (int i = 0; i < 2; i++) outs[i].set();
  printf("p2=%d\n", p2);

  Sensor s(3, 4, 10);
  Sensor t(s);
  printf("sensor %d.%d read %d\n", t.port, t.pos, t.read(5));
  printf("sampled %d\n", sample(t, 7));

  Table tab = {{4, 12}, 1};
  Table tab2(tab);
  tab2.hits++;
  printf("table %d %d hits %d %d\n", tab2.limits[0], tab2.limits[1], tab.hits, tab2.hits);

  Ladder l;
  l.used = 2;
  Ladder m(l);
  printf("ladder %d %d %d used %d\n", m.steps[0].v, m.steps[1].v, m.steps[2].v, m.used);

  Counter a(1), b(2);
  b.count = 9;
  a = b;
  Counter c(a);
  printf("counter %d %d copy %d %d\n", a.id, a.count, c.id, c.count);
  return 0;
}
