// A direct initialisation of a class object from another class (T(x),
// (T)x, a declarator's parentheses) calls the target's converting
// constructor, even when the source also has a conversion function to the
// target, which a copy initialisation would find equally good.
// sdcc cannot build: class objects returned by value ("Function cannot
// return aggregate")
extern "C" int printf(const char *, ...);

class Reading;

class Celsius {
 public:
  Celsius(int d) : degrees(d) { printf("Celsius(%d)\n", degrees); }
  Celsius(const Reading &r);
  Celsius(const Celsius &o) : degrees(o.degrees) { printf("copy Celsius %d\n", degrees); }
  ~Celsius() { printf("~Celsius %d\n", degrees); }
  int degrees;
};

class Reading {
 public:
  Reading(int raw) : counts(raw) {}
  operator Celsius() const {
    printf("Reading to Celsius\n");
    return Celsius(counts / 8);
  }
  int counts;
};

Celsius::Celsius(const Reading &r) : degrees(r.counts / 4) { printf("Celsius(Reading %d)\n", r.counts); }

static int show(const Celsius &c) { return c.degrees; }

int main() {
  Reading r(200);
  Celsius a = Celsius(r);
  printf("a %d\n", a.degrees);
  Celsius b = (Celsius)r;
  printf("b %d\n", b.degrees);
  Celsius c(r);
  printf("c %d\n", c.degrees);
  printf("shown %d\n", show(Celsius(r)));
  return 0;
}
