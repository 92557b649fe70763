// Functional casts of scalar types in a status-word builder: a length or
// sign word alone (`long(12)`, `unsigned(5)`, `short(3)`, `signed(-2)`)
// names its int type, and T(x) of a scalar T converts as (T)x does: a
// byte of 300 is 44, a long product of an int is computed in long.
extern "C" int printf(const char *, ...);

typedef unsigned char u8;

long widen(int raw) { return long(raw) * 4; }

int main() {
  long big = long(12);
  unsigned mask = unsigned(5) | 8u;
  int narrow = short(3) + int(4);
  int back = signed(-2);
  int wide = 300;
  int low = u8(wide) + 1;
  int same = (u8)wide + 1;
  char letter = char(wide - 235);
  printf("%d %u %d %d %d\n", (int)big, mask, narrow, back, (int)(widen(9000) / 1000));
  printf("%d %d %c\n", low, same, letter);
  return narrow == 7 ? 0 : 1;
}
