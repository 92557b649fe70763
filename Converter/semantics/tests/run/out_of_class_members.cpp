// Special members defined outside their class: constructors with and
// without initializer lists, the copy constructor, the destructor, the
// assignment, a conversion function, and an access declaration in a
// derived class beside them.
extern "C" int printf(const char *, ...);

class Counter {
public:
  Counter();
  Counter(int start);
  Counter(const Counter &other);
  ~Counter();
  Counter &operator=(const Counter &other);
  operator int() const;
  void add(int n);
  int current() const;
  static int live;

private:
  int value_;
};

int Counter::live = 0;

Counter::Counter() : value_(0) {
  ++live;
  printf("default\n");
}
Counter::Counter(int start) {
  value_ = start;
  ++live;
  printf("from %d\n", start);
}
Counter::Counter(const Counter &other) : value_(other.value_ + 100) {
  ++live;
  printf("copy of %d\n", other.value_);
}
Counter::~Counter() {
  --live;
  printf("end %d\n", value_);
}
Counter &Counter::operator=(const Counter &other) {
  value_ = other.value_;
  printf("assign %d\n", value_);
  return *this;
}
Counter::operator int() const { return value_; }
void Counter::add(int n) { value_ += n; }
int Counter::current() const { return value_; }

class Tally : private Counter {
public:
  Tally(int start);
  Counter::add;
  int total() const;
};

Tally::Tally(int start) : Counter(start) {}
int Tally::total() const { return current(); }

int main() {
  {
    Counter a;
    Counter b(5);
    Counter c(b);
    a = c;
    a.add(2);
    printf("a %d b %d c %d live %d\n", (int)a, (int)b, (int)c, Counter::live);
    Tally t(7);
    t.add(3);
    printf("tally %d\n", t.total());
  }
  printf("live %d\n", Counter::live);
  return Counter::live;
}
