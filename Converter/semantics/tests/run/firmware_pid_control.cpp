// A PID loop in 8.8 fixed point: a value class with operators, gains held
// by const reference, a plant simulated by a member-function pointer, and
// limits as static const members.
// sdcc cannot build: a class object is returned by value ("Function cannot
// return aggregate")
extern "C" int printf(const char *format, ...);

class Fix {
  int raw;
public:
  enum { kShift = 8 };
  Fix() : raw(0) {}
  Fix(int whole) : raw(whole << kShift) {}
  static Fix fromRaw(int r) { Fix f; f.raw = r; return f; }
  int value() const { return raw; }
  int whole() const { return raw >> kShift; }
  Fix operator+(const Fix &o) const { return fromRaw(raw + o.raw); }
  Fix operator-(const Fix &o) const { return fromRaw(raw - o.raw); }
  Fix operator*(const Fix &o) const { return fromRaw((int)(((long)raw * o.raw) >> kShift)); }
  Fix &operator+=(const Fix &o) { raw += o.raw; return *this; }
  Fix operator-() const { return fromRaw(-raw); }
  bool operator<(const Fix &o) const { return raw < o.raw; }
  bool operator>(const Fix &o) const { return o < *this; }
};

struct Gains {
  Fix p, i, d;
};

class Pid {
  const Gains &gains;
  Fix integral, last;
  static const int kLimit = 40;
public:
  Pid(const Gains &g) : gains(g) {}
  Fix step(const Fix &error) {
    integral += error;
    Fix lim(kLimit);
    if (integral > lim) integral = lim;
    if (integral < -lim) integral = -lim;
    Fix out = gains.p * error + gains.i * integral + gains.d * (error - last);
    last = error;
    return out;
  }
};

class Plant {
  Fix level;
public:
  Plant() : level(0) {}
  void heat(const Fix &u) { level += u * Fix::fromRaw(64); }
  void cool(const Fix &u) { level += -(u * Fix::fromRaw(32)); }
  Fix read() const { return level; }
};

typedef void (Plant::*Drive)(const Fix &);

int main() {
  Gains g;
  g.p = Fix::fromRaw(128);
  g.i = Fix::fromRaw(16);
  g.d = Fix::fromRaw(32);
  Pid pid(g);
  Plant plant;
  Fix target(20);
  Drive drive = &Plant::heat;
  for (int t = 0; t < 12; ++t) {
    Fix u = pid.step(target - plant.read());
    drive = u < Fix(0) ? &Plant::cool : &Plant::heat;
    (plant.*drive)(u < Fix(0) ? -u : u);
    printf("%d: u=%d level=%d\n", t, u.value(), plant.read().value());
  }
  return plant.read().whole() > 5 ? 0 : 1;
}
