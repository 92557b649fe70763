// A class temporary made in a member's initializer of a constructor is
// made, copied and ended when the initializer is done.
// sdcc cannot build: class objects passed and returned by value ("SDCC
// cannot pass structure ... as function argument", "Function cannot return
// aggregate")
extern "C" int printf(const char *, ...);

class Pair {
 public:
  Pair() : first(1), second(2) { printf("make %d\n", first + second); }
  Pair(const Pair& other) : first(other.first), second(other.second) { printf("copy\n"); }
  ~Pair() { printf("end %d\n", first + second); }
  int first, second;
};

int take(Pair p) { return p.first * 10 + p.second; }

class Holder {
 public:
  Holder() : value(take(Pair())) {}
  int value;
};

int main() {
  Holder h;
  printf("held %d\n", h.value);
  return 0;
}
