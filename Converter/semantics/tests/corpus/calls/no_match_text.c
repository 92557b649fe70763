// The text of 290 names the first function of the overload chain as its
// class declares it: a constructor by its class name twice (the chain
// starts at the generated copy constructor), a member by its class, a plain
// function by its name alone, each with its parameter list.
class Pair {
 public:
  Pair(int a, int b) : first(a), second(b) {}
  int sum(int scale) { return (first + second) * scale; }
  static int unit(char c) { return c; }
  int first, second;
};
int twice(int x) { return x + x; }

void use() {
  Pair p(1, 2, 3);      // expect T290
  Pair q(1, 2);
  q.sum(1, 2);          // expect T290
  Pair::unit(1, 2);     // expect T290
  twice(1, 2);          // expect T290
}
