// Constructors declared with "inline" (alone, beside "explicit", in either
// order) in their class, and one declared inline there and defined below.
extern "C" int printf(const char *, ...);
class Gauge {
 public:
  inline Gauge() : level(1) { printf("default %d\n", level); }
  explicit inline Gauge(int l) : level(l) { printf("level %d\n", level); }
  inline explicit Gauge(int l, int scale) : level(l * scale) { printf("scaled %d\n", level); }
  inline Gauge(const Gauge &other);
  inline ~Gauge() { printf("end %d\n", level); }
  int level;
};
inline Gauge::Gauge(const Gauge &other) : level(other.level + 100) { printf("copy %d\n", level); }
int main() {
  Gauge a;
  Gauge b(7);
  Gauge c(3, 4);
  Gauge d(b);
  return a.level + b.level + c.level + d.level == 127 ? 0 : 1;
}
