// A definition of a member function that no declaration of its class
// matches gives 290 alone: the definition is not declared again as a
// plain function of the class (no 206 "already defined" after it), and the
// functions the class does declare stay as they were.
class Valve {
 public:
  void open(int rate);
  int rate() const;
  int current;
};

void Valve::open(int rate) { current = rate; }
void Valve::open(char rate) { current = rate + 1; }   // expect T290
int Valve::rate() const { return current; }
int Valve::rate() { return current + 1; }             // expect T290

int main() {
  Valve valve;
  valve.open(3);
  return valve.rate();
}
