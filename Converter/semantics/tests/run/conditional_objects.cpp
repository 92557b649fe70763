// A conditional of two objects of one type is the chosen object, and a
// comma expression is its right operand's object: assigned, stepped,
// compound-assigned, its address taken, a reference bound to it, through a
// function's reference result and argument. Named constants in it stay
// their objects where an address or a reference takes it; an int beside a
// const int gives the const one. As a value it is read as it is.
extern "C" int printf(const char *, ...);

const int limit = 5;
const int other = 7;

struct Config {
  static const int rate = 9;
};
const int Config::rate;

static unsigned char port0 = 0x10, port1 = 0x20;
static int steps = 0;

static unsigned char &select(bool second) { return second ? port1 : port0; }
static const int &bound(bool high) { return high ? other : limit; }
static void raise(unsigned char &port) { port |= 0x01; }
static bool same(const int &r, const int *p) { return &r == p; }

int main() {
  bool flag = true;
  int a = 1, b = 2;
  (flag ? a : b) = 30;
  (!flag ? a : b) += 4;
  ++(flag ? a : b);
  (flag ? a : b)--;
  printf("a %d b %d\n", a, b);

  int *p = &(flag ? a : b);
  *p += 100;
  int &r = !flag ? a : b;
  r *= 2;
  printf("a %d b %d value %d\n", a, b, flag ? a : b);

  select(true) = 0x44;
  raise(flag ? port0 : port1);
  raise(select(false));
  printf("ports %x %x\n", port0, port1);

  printf("constants %d %d %d %d\n", same(flag ? limit : other, &limit), &bound(true) == &other,
         &(flag ? limit : other) == &limit, &(!flag ? limit : Config::rate) == &Config::rate);
  const int &c = flag ? limit : other;
  printf("bound %d %d\n", &c == &limit, c);

  int v = 3;
  const int &e = flag ? v : limit;
  v = 8;
  printf("mixed %d %d\n", &e == &v, e);

  (steps = 5, a) = 60;
  int *q = &(steps++, b);
  *q -= 1;
  ++(++steps, a);
  printf("comma a %d b %d steps %d\n", a, b, steps);

  bool pick[3] = {true, false, true};
  int x = 0, y = 0;
  for (int i = 0; i < 3; ++i) (pick[i] ? x : y) += i + 1;
  int &inner = flag ? (pick[1] ? x : y) : a;
  inner = 77;
  printf("loop x %d y %d\n", x, y);
  return 0;
}
