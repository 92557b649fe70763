// Overloads chosen by the argument where every candidate converts another
// position alike: members inherited from a base, called through an object
// of a derived class (whose conversion to the base's object parameter is
// the same for each candidate), through one and several levels, on const
// and non-const objects and through pointers; an overload pair half hidden
// by a derived declaration; and plain functions whose first argument
// converts the same way for both.
extern "C" int printf(const char *, ...);

class Top {
 public:
  int twice(int v) const { return v * 2; }
  int twice(char c) const { return c + 1; }
  int bump(int v) { return v + 100; }
  int bump(char c) { return c + 200; }
  int pick(int a, char c) const { return a + c; }
  int pick(int a, int b) const { return a - b; }
};
class L1 : public Top { };
class L2 : public L1 { };
class L3 : public L2 { };

// twice(int) hides both of Top's: 'a' goes to it as an int.
class Hides : public L1 { public: int twice(int v) const { return v * 3; } };
class BelowHides : public Hides { };

int f(long a, char c) { return (int)a + c; }
int f(long a, int c) { return (int)a - c; }

int main() {
  L1 one;
  const L1 constOne;
  L3 three;
  const L3 constThree;
  printf("%d %d %d %d\n", one.twice('a'), one.twice(7), constOne.twice('a'), constOne.twice(7));
  printf("%d %d %d %d\n", three.twice('a'), three.twice(7), constThree.twice('a'), constThree.twice(7));
  printf("%d %d %d %d\n", one.bump('a'), one.bump(7), three.bump('a'), three.bump(7));
  L3 *p = &three;
  const L3 *cp = &three;
  L1 *mid = &three;
  printf("%d %d %d %d %d\n", p->twice('a'), p->twice(7), cp->twice('a'), p->bump('a'), mid->twice('a'));
  printf("%d %d %d %d\n", one.pick(1, 'a'), one.pick(1, 2), cp->pick(3, 'b'), cp->pick(3, 4));
  Hides h;
  BelowHides below;
  const BelowHides *bp = &below;
  printf("%d %d %d %d\n", h.twice('a'), h.twice(7), bp->twice('a'), below.Top::twice('a'));
  printf("%d %d\n", f(1, 'a'), f(1, 2));
  return three.twice('a') == 'a' + 1 ? 0 : 1;
}
