// A class with a constructor and a member function; the exit status
// carries the result.
class Counter {
  int value;
public:
  Counter() { value = 0; }
  void add(int n) { value += n; }
  int get() const { return value; }
};

int main() {
  Counter c;
  for (int i = 1; i <= 4; i++) c.add(i);
  return c.get() == 10 ? 0 : 1;
}
