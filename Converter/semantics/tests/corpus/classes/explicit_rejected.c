// Explicit constructors are not used for copy initialisation or implicit
// conversions: a declaration with "=", a brace element, a reference bound
// to a converted value, an argument, a returned value, an assignment, an
// operand of a user operator and of a conditional.
class One {
public:
  int v;
  explicit One(int x) : v(x) {}
};
int operator+(const One& a, const One& b) { return a.v + b.v; }
void take(One) {}
One give() { return 1; }   // expect T404
One fileCopy = 2;   // expect T404
One table[2] = {One(1), 2};   // expect T404
const One& bound = 3;   // expect T404
int copies(bool c) {
  One local(0);
  One copy = 4;   // expect T404
  take(5);   // expect T404
  local = 6;   // expect T404
  int sum = local + 7;   // expect T404
  One chosen = c ? local : 8;   // expect T404
  return sum;
}
