// Simple inline functions called without their defaulted arguments: with
// the calls expanded, each parameter is declared as a local and set from
// the default the call passes (a sizeof of a type, a cast, an enumerator,
// a constant), never initialised with the default's own text.
extern "C" int printf(const char *, ...);
enum Mode { Slow = 2, Fast = 5 };
typedef long Wide;
inline int widths(int k = sizeof(Wide), int m = (int)(char)300) { return k * 100 + m; }
class Meter {
public:
  int scale(int v, int k = sizeof(Wide) + 1) const { return v * k; }
  int mode(Mode m = Fast, long step = (long)7) const { return m * 10 + (int)step; }
};
int main() {
  Meter meter;
  printf("%d %d %d %d\n", widths(), widths(3), meter.scale(2), meter.mode());
  return 0;
}
