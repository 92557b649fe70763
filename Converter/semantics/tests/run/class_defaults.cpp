// Default arguments of class type and defaults that read globals: a
// converting constructor with a defaulted class parameter, member
// functions with defaults called through objects and pointers.
// sdcc cannot build: the default temporaries Rate() are made by a
// constructor and returned by value ("Function cannot return aggregate")
extern "C" int printf(const char *, ...);

int baseRate = 9600;

class Rate {
 public:
  Rate(int b = baseRate) : baud(b) { printf("Rate(%d)\n", baud); }
  Rate(const Rate &o) : baud(o.baud) { printf("Rate copy %d\n", baud); }
  ~Rate() { printf("~Rate(%d)\n", baud); }
  int baud;
};

class Uart {
 public:
  Uart(int n, const Rate &r = Rate()) : num(n), baud(r.baud) { printf("Uart(%d,%d)\n", num, baud); }
  ~Uart() { printf("~Uart(%d)\n", num); }
  int send(int b, int times = 1, const Rate &r = Rate(1200)) { return b * times + r.baud / 100; }
  int num;
  int baud;
};

int main() {
  Uart a(1);
  baseRate = 19200;
  Uart b(2);
  Uart c(3, Rate(300));
  Uart *p = &b;
  printf("%d\n", a.send(1));
  printf("%d\n", p->send(2, 3));
  printf("%d\n", c.send(3, 1, Rate(2400)));
  return 0;
}
