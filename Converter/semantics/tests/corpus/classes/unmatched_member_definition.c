// A definition of a member function that no declaration of its class
// matches, in its parameters or in its result, gives 290 alone: the
// definition is not declared again as a plain function of the class (no
// 206 "already defined" after it, no 201 for `this` in its body), and the
// functions the class does declare stay as they were.
class Valve {
 public:
  void open(int rate);
  int rate() const;
  int current;
  Valve operator=(const Valve &o);
  long flow() const;
};

void Valve::open(int rate) { current = rate; }
void Valve::open(char rate) { current = rate + 1; }   // expect T290
int Valve::rate() const { return current; }
int Valve::rate() { return current + 1; }             // expect T290
Valve &Valve::operator=(const Valve &o) { current = o.current; return *this; }  // expect T290
int Valve::flow() const { return this->current; }     // expect T290

int main() {
  Valve valve;
  valve.open(3);
  return valve.rate();
}
