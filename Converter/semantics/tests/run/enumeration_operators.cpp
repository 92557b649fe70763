// Operator functions of an enumeration: binary ones beside the built-in
// operators (a user's operator< that orders the other way, a difference
// scaled by ten, a sum that stays in range), steps both ways and a
// compound assignment on an enumeration object, a unary one, and a
// comparison with an int; another enumeration keeps the built-ins.
extern "C" int printf(const char *format, ...);

enum Level { kLow, kMid, kHigh };
bool operator<(Level a, Level b) { printf("user < "); return (int)a > (int)b; }
int operator-(Level a, Level b) { return 10 * ((int)a - (int)b); }
Level operator+(Level a, int step) { int v = (int)a + step; return v > kHigh ? kHigh : (Level)v; }
Level &operator++(Level &l) { l = l == kHigh ? kLow : (Level)((int)l + 1); return l; }
Level operator++(Level &l, int) { Level old = l; ++l; return old; }
Level &operator+=(Level &l, int n) { while (n-- > 0) ++l; return l; }
int operator~(Level l) { return 100 + (int)l; }
bool operator==(Level a, int b) { printf("user == "); return (int)a == b; }

enum Other { kA, kB };

int main() {
  Level l = kLow, m = kHigh;
  printf("%d %d\n", l < m, m - l);
  l = l + 1;
  Level top = kMid + 5;
  printf("%d %d\n", (int)l, (int)top);
  ++l;
  Level was = l++;
  l += 2;
  printf("%d %d %d %d\n", (int)l, (int)was, ~l, l == 1);
  Other o = kB;
  printf("%d %d %d\n", o + 1, o < kB, ~o);
  return 0;
}
