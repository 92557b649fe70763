// Simple inline members that name only their class's enumerators and
// types, not a member of the object: expanded at the call, they read no
// `this`, so the C declares none (cc -Wall finds no unused variable).
extern "C" int printf(const char *, ...);
class Dial {
public:
  enum Level { Low = 3, High };
  typedef long Count;
  int level() const { return High + Dial::Low; }
  int width() const { return (int)sizeof(Dial::Count) + (int)sizeof(Count); }
};
int main() {
  Dial d;
  printf("%d %d\n", d.level(), d.width());
  return 0;
}
