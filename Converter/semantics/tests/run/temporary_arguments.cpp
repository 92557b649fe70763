// Class temporaries made by T() given straight to a call: as an argument,
// in extra parentheses, in a returned call and beside other arguments.
// Each temporary says when it is made and ended.
// sdcc cannot build: class objects passed by value
extern "C" int printf(const char *, ...);

class Pair {
 public:
  Pair() : first(1), second(2) { printf("make %d\n", first + second); }
  Pair(const Pair& other) : first(other.first), second(other.second) { printf("copy\n"); }
  ~Pair() { printf("end %d\n", first + second); }
  int first, second;
};

int take(Pair p) { return p.first * 10 + p.second; }
int both(int scale, Pair p, int offset) { return scale * (p.first + p.second) + offset; }

int passOn() { return take(Pair()); }

int main() {
  take(Pair());
  printf("alone\n");
  take((Pair()));
  printf("parenthesised\n");
  int r = take(Pair());
  r += both(3, Pair(), 4);
  printf("r %d\n", r);
  printf("passed on %d\n", passOn());
  return 0;
}
