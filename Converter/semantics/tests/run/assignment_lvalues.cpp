// Register shadows updated through the lvalues C++ gives an assignment,
// a compound assignment and a prefix step: a reference bound to each, an
// argument of a reference parameter, assigned and stepped again, and the
// address taken; the left operand is evaluated once, also when it has a
// step of its own (an index that moves), a member and an element through
// a pointer.
extern "C" int printf(const char *, ...);

struct Shadow {
  int control;
  int status;
};

static int touched = 0;

static int &mark(int &reg) {
  ++touched;
  return reg |= 0x80;
}

static void clear(int &reg) { reg = 0; }

int main() {
  int x = 1;
  int &r = ++x;
  r += 10;
  ++x = 7;
  (x = 3) += 2;
  int &s = (x *= 3);
  s -= 1;
  printf("x %d r %d s %d\n", x, r, s);
  int *p = &(x = 40);
  *p += 2;
  int *q = &--x;
  printf("x %d p %d q %d\n", x, *p, *q);
  ++ ++x;
  (x += 4)++;
  printf("steps %d\n", x);

  int regs[4] = { 0, 0, 0, 0 };
  int i = 0;
  (regs[i++] = 5) += 1;
  ++regs[i++] = 9;
  int &third = (regs[i++] = 2);
  third <<= 3;
  printf("regs %d %d %d %d i %d\n", regs[0], regs[1], regs[2], regs[3], i);

  Shadow dev;
  dev.control = 1;
  dev.status = 0;
  Shadow *d = &dev;
  (d->control <<= 2) |= 1;
  mark(dev.status = 3);
  mark(++d->control);
  clear(d->status += 5);
  printf("control %d status %d touched %d\n", dev.control, dev.status, touched);
  return 0;
}
