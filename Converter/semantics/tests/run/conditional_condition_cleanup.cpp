// A conditional whose condition makes a class temporary, with one branch
// that makes temporaries and one that does not, in either order, for a
// class result and an int result, returned and stored. Each branch stores
// its value in the result before the condition's temporary ends, and the
// calls run in the order written. The objects count what they make and
// end (three live at the end); the values are printed.
// sdcc cannot build: class objects returned by value ("Function cannot
// return aggregate")
extern "C" int printf(const char *, ...);

int made = 0, ended = 0, steps = 0;

class Fixed {
 public:
  Fixed(int v) : v(v) { made = made + 1; }
  Fixed(const Fixed &o) : v(o.v) { made = made + 1; }
  ~Fixed() { ended = ended + 1; }
  Fixed operator-() const {
    steps = steps * 10 + 2;
    return Fixed(-v);
  }
  int v;
};

bool operator<(const Fixed &a, const Fixed &b) {
  steps = steps * 10 + 1;
  return a.v < b.v;
}

int scaled(const Fixed &f) {
  steps = steps * 10 + 3;
  return f.v * 10;
}

Fixed magnitude(const Fixed &f) { return f < Fixed(0) ? -f : f; }
Fixed clampUp(const Fixed &f) { return f < Fixed(0) ? f : -f; }
int tenfold(const Fixed &f) { return f < Fixed(0) ? scaled(Fixed(f.v)) : f.v; }
int flipped(const Fixed &f) { return f < Fixed(0) ? f.v : scaled(Fixed(-f.v)); }

int values[8];
int order[8];
int recorded = 0;

// Keeps a result with the calls that made it, and starts the next trace.
void record(int value) {
  values[recorded] = value;
  order[recorded] = steps;
  recorded = recorded + 1;
  steps = 0;
}

int main() {
  Fixed n(-3), p(4);
  record(magnitude(n).v);
  record(magnitude(p).v);
  record(clampUp(n).v);
  record(clampUp(p).v);
  record(tenfold(n));
  record(tenfold(p));
  record(flipped(n));
  Fixed kept = p < Fixed(0) ? p : -p;
  record(kept.v);
  for (int k = 0; k < recorded; k = k + 1) printf("%d %d\n", values[k], order[k]);
  printf("alive %d\n", made - ended);
  return 0;
}
