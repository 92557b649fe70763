// Overloads whose parameters bind or point to one type, const at one and
// volatile at the other: neither binding is better at that position, so
// the other positions choose (a plain reference before a const one, a
// pointer to int before one to const int).
extern "C" int printf(const char *, ...);
struct Fix {
  int raw;
  Fix(int r) : raw(r) {}
};
int mix(Fix &, volatile Fix &) { return 1; }
int mix(const Fix &, const Fix &) { return 2; }
int mixInt(int &, volatile int &) { return 1; }
int mixInt(const int &, const int &) { return 2; }
int point(int *, volatile int *) { return 1; }
int point(const int *, const int *) { return 2; }
int main() {
  Fix speed(5), ramp(2);
  const Fix cap(40);
  int x = 1, y = 2;
  const int z = 3;
  printf("mix %d %d\n", mix(speed, ramp), mix(cap, ramp));
  printf("mixInt %d %d\n", mixInt(x, y), mixInt(z, y));
  printf("point %d %d\n", point(&x, &y), point(&z, &y));
  return 0;
}
