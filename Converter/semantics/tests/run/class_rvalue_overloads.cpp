// A duty-cycle controller whose fixed-point settings are class values: an
// overload pair taking `Duty &` and `const Duty &` gets a variable, a
// member and an element (the `Duty &` one, which adjusts them in place)
// and a call's value, a temporary T(x) and an operator's result (the
// `const Duty &` one, since a class rvalue binds no plain reference). A
// log entry made from a setting takes it by `Duty &` when it is an object
// (and marks it logged) and by `const Duty &` when it is a temporary; a
// count made from an int does the same.
// sdcc cannot build: class objects are returned by value ("Function cannot return aggregate")
extern "C" int printf(const char *, ...);

class Duty {
 public:
  int permille;
  explicit Duty(int p) : permille(p) {}
  Duty(const Duty &other) : permille(other.permille) { ++copies; }
  static int copies;
};

int Duty::copies = 0;

Duty operator+(const Duty &a, const Duty &b) { return Duty(a.permille + b.permille); }

// Adjusts a setting it may change: clamps it to 900.
int apply(Duty &d) {
  if (d.permille > 900) d.permille = 900;
  return 1;
}

// Only reads a setting: a value or a temporary.
int apply(const Duty &d) { return d.permille > 900 ? 3 : 2; }

class Channel {
 public:
  Duty duty;
  Channel(int p) : duty(p) {}
  Duty nominal() const { return Duty(500); }
};

Duty boosted(int extra) { return Duty(600 + extra); }

class Entry {
 public:
  int permille;
  int from;
  Entry(Duty &d) : permille(d.permille), from(1) { d.permille = -d.permille; }
  Entry(const Duty &d) : permille(d.permille), from(2) {}
  Entry(int &raw) : permille(raw), from(3) { raw = 0; }
  Entry(const int &raw) : permille(raw), from(4) {}
};

int main() {
  Duty spare(950);
  Channel left(980);
  Duty bank[2] = {Duty(910), Duty(100)};
  int lvalues = apply(spare) * 100 + apply(left.duty) * 10 + apply(bank[0]);
  printf("lvalues %d: %d %d %d\n", lvalues, spare.permille, left.duty.permille, bank[0].permille);
  int rvalues = apply(boosted(400)) * 1000 + apply(Duty(200)) * 100 + apply(spare + bank[1]) * 10 +
                apply(left.nominal());
  printf("rvalues %d: %d\n", rvalues, spare.permille);
  const Duty fixed(990);
  printf("const %d %d\n", apply(fixed), fixed.permille);
  Entry logged(spare);
  Entry made(boosted(5));
  Entry direct(Duty(120));
  int raw = 77;
  Entry counted(raw);
  Entry summed(raw + 3);
  printf("entries %d/%d %d/%d %d/%d %d/%d %d/%d, spare %d raw %d\n", logged.permille, logged.from, made.permille,
         made.from, direct.permille, direct.from, counted.permille, counted.from, summed.permille, summed.from,
         spare.permille, raw);
  printf("copies %d\n", Duty::copies);
  return 0;
}
