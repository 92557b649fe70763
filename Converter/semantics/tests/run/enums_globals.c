// Enumerations, globals with constant and computed initializers, local
// statics of scalar type, conditional expressions.
extern "C" int printf(const char *, ...);

// blue follows green, so it is 6, while red is 0.
enum Colour { red, green = 5, blue };
enum { few = 2, many = few * 8 };

int square(int x) { return x * x; }
int limit = many + 1;
// The call to square is no constant expression, so this may be set to 36 during start-up.
int computed = square(6);
int counter;
const int fixed = 12;
double ratio = 1.0 / 4;

int nextTicket() {
  static int ticket = 100;
  return ticket++;
}

int calls() {
  static int count;
  count += 1;
  return count;
}

const char *name(Colour c) { return c == red ? "red" : c == green ? "green" : "blue"; }

// Cycles red, green, blue, red; main's four steps therefore end on green, which makes it return 0.
Colour following(Colour c) { return c == blue ? red : c == red ? green : blue; }

int main() {
  Colour c = red;
  for (int i = 0; i < 4; i++) {
    printf("%s %d\n", name(c), (int)c);
    c = following(c);
  }
  printf("%d %d %d %d %d\n", limit, computed, counter, fixed, many);
  printf("%.2f\n", ratio);
  // Separate statements fix the tickets as 100, then 101; argument order within one call is
  // unspecified.
  int first = nextTicket();
  int second = nextTicket();
  printf("%d %d %d\n", first, second, nextTicket());
  for (int k = 0; k < 3; k++) calls();
  printf("calls %d\n", calls());
  int a = 3, b = 8;
  int bigger = a > b ? a : b;
  int sign = a - b < 0 ? -1 : a == b ? 0 : 1;
  printf("%d %d %d\n", bigger, sign, (a & 1) ? square(a) : square(b));
  return c == green ? 0 : 1;
}
