// Members whose results are pointers or references, called through
// member-function pointers of a class without virtual functions: the only
// calls in the program whose casts need a typedef.
extern "C" int printf(const char *, ...);

class Store {
 public:
  Store(int v) : value(v) {}
  int *slot() { return &value; }
  Store &self() { return *this; }
  const char *name() const { return "store"; }
  int value;
};

int main() {
  Store s(4);
  int *(Store::*pick)() = &Store::slot;
  Store &(Store::*me)() = &Store::self;
  const char *(Store::*label)() const = &Store::name;
  *(s.*pick)() += 3;
  printf("%s %d %d\n", (s.*label)(), (s.*me)().value, *(s.*pick)());
  return 0;
}
