// A conversion function called by its name: through an object and a
// pointer, with the class's qualifier, unqualified from a member, and
// with a type of several words or a pointer declarator.
extern "C" int printf(const char *, ...);
class Level {
public:
  int raw;
  Level(int v) : raw(v) {}
  operator int() const { return raw * 2; }
  operator unsigned int() const { return raw + 100; }
  operator const char *() const { return raw > 2 ? "high" : "low"; }
  int sum() const { return operator int() + this->operator unsigned int(); }
};
int main() {
  Level a(1), b(3);
  const Level *p = &b;
  printf("%d %u %s\n", a.operator int(), a.operator unsigned int(), a.operator const char *());
  printf("%s %d %d\n", p->operator const char *(), b.Level::operator int(), a.sum());
  return 0;
}
