// An access declaration is a base member's qualified name alone: with a
// qualifier or a specifier before it, it declares a member that names no
// type, refused on its line; the plain one stays valid.
class Counter {
public:
  int n;
  void add(int k) { n += k; }
  void clear() { n = 0; }
};
class Tally : private Counter {
public:
  Counter::clear;
  const Counter::add;      // expect error
  static Counter::add;     // expect error
  inline Counter::add;     // expect error
  virtual Counter::add;    // expect error
  friend Counter::n;       // expect error
};

int main() {
  Tally t;
  t.clear();
  return 0;
}
