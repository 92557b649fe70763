// Unsigned literals against signed operands: the comparison converts the
// signed side to unsigned, so a -1 "no reading" sentinel is not below any
// unsigned limit. The C text must keep each literal unsigned for its
// compiler to do the same. (Values stay within what both a 32-bit and a
// 64-bit long hold alike; a decimal 2147483648 is left out: the 8051's
// 32-bit long makes it unsigned, g++'s 64-bit long keeps it signed.)
extern "C" int printf(const char *, ...);

struct Sensor {
  int reading;  // -1 while no reading has come
  long error;   // -1 when the last transfer failed
};

int belowLimit(const Sensor& s) { return s.reading < 1000U; }
int smallError(const Sensor& s) { return s.error < 100UL; }

int main() {
  Sensor fresh = {-1, -1};
  Sensor good = {250, 3};
  printf("below %d %d\n", belowLimit(fresh), belowLimit(good));
  printf("small %d %d\n", smallError(fresh), smallError(good));
  int offset = -2;
  printf("offset %d %d\n", (int)(offset < 0U), (int)(offset > 10U));
  long delta = -5;
  unsigned long mask = 0xFFFFFFFFUL;
  printf("mask %lu %d\n", mask & 0x0000FF00UL, (int)(delta >= 0xFFFFFFF0UL));
  printf("sum %lu\n", (unsigned long)(4000000000UL / 2U));
  return 0;
}
