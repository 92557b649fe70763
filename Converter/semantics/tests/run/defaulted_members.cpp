// Configuration records: objects as members of a struct, constructors
// with default arguments, and a constructor whose every argument has a
// default serving as the default constructor of an array.
// sdcc cannot build: a temporary made by a constructor is returned by
// value ("Function cannot return aggregate")
extern "C" int printf(const char *, ...);

struct Pin {
  Pin(int port = 1, int pinNo = 0, bool high = false) : port(port), pinNo(pinNo), high(high) {
    printf("Pin(%d.%d,%d)\n", port, pinNo, (int)high);
  }
  ~Pin() { printf("~Pin(%d.%d)\n", port, pinNo); }
  int port;
  int pinNo;
  bool high;
};

struct Led {
  Led(int p, int b = 3) : pin(p, b, true), blink(250) { printf("Led\n"); }
  ~Led() { printf("~Led\n"); }
  Pin pin;
  int blink;
};

struct Board {
  Led status;
  Pin reset;
  Pin spare[2];
  int rev;
  Board() : status(2), reset(3, 7), rev(4) { printf("Board rev %d\n", rev); }
  ~Board() { printf("~Board\n"); }
};

static int sum(const Pin *p, int n) {
  int s = 0;
  for (int i = 0; i < n; i++) s += p[i].port * 10 + p[i].pinNo + (p[i].high ? 100 : 0);
  return s;
}

int main() {
  Pin row[3];
  printf("row %d\n", sum(row, 3));
  Pin second(Pin(4).port, 6);
  printf("second %d\n", sum(&second, 1));
  {
    Board b;
    printf("led %d.%d blink %d high %d\n", b.status.pin.port, b.status.pin.pinNo, b.status.blink, (int)b.status.pin.high);
    printf("spares %d\n", sum(b.spare, 2));
  }
  Led lone(6, 1);
  return lone.pin.pinNo;
}
// expect exit 1
