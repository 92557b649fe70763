// A sensor scaler whose default arguments come from more than one
// declaration: a prototype gives the last default, the definition adds the
// one before it; a member function gets its default in the definition
// outside the class, and a later prototype adds the first one.
extern "C" int printf(const char *, ...);

int scaled(int v, int mul, int div = 1);
int scaled(int v, int mul = 2, int div) { return v * mul / div; }

static int clampTo(int v, int lo, int hi = 100);
static int clampTo(int v, int lo = 0, int hi);
static int clampTo(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

class Channel {
 public:
  Channel(int g) : gain(g) {}
  int read(int raw, int offset) const;
 private:
  int gain;
};

int Channel::read(int raw, int offset = 3) const { return raw * gain + offset; }

int main() {
  printf("scaled %d %d %d\n", scaled(3), scaled(3, 4), scaled(9, 2, 3));
  printf("clamp %d %d %d %d\n", clampTo(-5), clampTo(150), clampTo(7, 10), clampTo(70, 0, 50));
  Channel ch(4);
  printf("read %d %d\n", ch.read(5), ch.read(5, -20));
  return 0;
}
