// A static data member declared twice in its class is refused as a
// non-static one is (205); its definition outside the class is no second
// declaration. A function declared without a type is refused (C++ has no
// implicit int), in a class and at file scope; constructors, destructors
// and conversion functions have none. A function so refused is still
// declared, so its uses give no second message.
class Counter {
 public:
  static int total;
  static int total;        // expect T205
  int level;
  int level;               // expect T205
  reset();                 // expect error
  value() const { return level; }   // expect error
  Counter();
  ~Counter();
  operator int() const;
  static unsigned limit();
};

int Counter::total = 0;
unsigned Counter::limit() { return 8; }

start();                   // expect error

int run(Counter &c) {
  c.reset();
  return c.value() + start();
}
