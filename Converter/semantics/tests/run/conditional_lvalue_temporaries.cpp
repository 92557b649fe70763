// A conditional of two lvalues of one type where a value makes a class
// temporary (the left of a comma, a temporary's argument) still designates
// the chosen object: a reference bound to it, plain or to const, a
// reference parameter given it and an assignment to it reach the object
// itself, for an int and for a structure, whichever branch runs. The
// temporaries are made and ended only with their branch.
// sdcc cannot build: the temporaries are made by the constructors'
// expression form, which returns the object by value ("Function cannot
// return aggregate")
extern "C" int printf(const char *, ...);

int made = 0, ended = 0;

class Guard {
 public:
  Guard(int v) : v(v) { made = made + 1; }
  ~Guard() { ended = ended + 1; }
  int v;
};

struct Cell {
  int k;
};

inline int twice(int x) { return x + x; }
void bump(int &x) { x = x + 10; }
int &pick(int &x) { return x; }
Cell &pickCell(Cell &x) { return x; }

int main() {
  int a = 1, b = 2;
  Cell p = {1}, q = {2};
  for (int c = 0; c < 2; c = c + 1) {
    int &r = c ? a : (Guard(1), b);
    r = r + 100;
    Cell &s = c ? (Guard(2), p) : q;
    s.k = s.k + 100;
    const int &t = c ? (Guard(3), a) : (Guard(4), b);
    printf("%d %d %d %d %d\n", a, b, p.k, q.k, t);
    bump(c ? a : (Guard(5), b));
    (c ? (Guard(6), a) : b) = twice(c + 3);
    int &u = c ? pick(a) : (Guard(twice(7)), pick(b));
    u = u + 1000;
    printf("%d %d made %d ended %d\n", a, b, made, ended);
    // A branch whose set-up is a statement of its own.
    int &v = c ? (Guard(7), pick(a += 5)) : b;
    v = v + 10000;
    Cell &w = c ? pickCell(p) : (Guard(8), pickCell(q = p));
    w.k = w.k + 1000;
    printf("%d %d %d %d made %d ended %d\n", a, b, p.k, q.k, made, ended);
  }
  return 0;
}
