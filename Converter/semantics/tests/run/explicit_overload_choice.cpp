// An argument that only an explicit constructor converts takes no implicit
// conversion: the overload whose parameter a converting constructor
// reaches is called, whichever is declared first, for functions, member
// functions and operators, and with the argument in either position. The
// constructors count the objects they make.
// sdcc cannot build: the converted arguments are made by the constructors'
// expression form, which returns the object by value ("Function cannot
// return aggregate")
extern "C" int printf(const char *, ...);

int exps = 0;
int imps = 0;

class Exp {
 public:
  int v;
  explicit Exp(int x) : v(x) { exps = exps + 1; }
};

class Imp {
 public:
  int v;
  Imp(int x) : v(x) { imps = imps + 1; }
};

int f(const Exp &e) { return e.v; }
int f(const Imp &i) { return i.v + 100; }
int g(const Imp &i) { return i.v + 200; }
int g(const Exp &e) { return e.v; }
int pair(const Imp &i, const Exp &e) { return i.v + e.v; }
int pair(const Imp &i, const Imp &j) { return i.v + j.v + 300; }

class Device {
 public:
  int base;
  Device(int b) : base(b) {}
  int take(const Exp &e) { return base + e.v; }
  int take(const Imp &i) { return base + i.v + 400; }
};

class Wrap {
 public:
  int v;
  Wrap(int x) : v(x) {}
};

int operator+(const Wrap &w, const Exp &e) { return w.v + e.v; }
int operator+(const Wrap &w, const Imp &i) { return w.v + i.v + 500; }

int main() {
  Device d(10);
  Wrap w(20);
  printf("f %d\n", f(1));
  printf("g %d\n", g(2));
  printf("pair %d\n", pair(3, 4));
  printf("take %d\n", d.take(5));
  printf("plus %d\n", w + 6);
  printf("made %d %d\n", exps, imps);
  printf("direct %d", f(Exp(7)));
  printf(" %d\n", g(Exp(8)));
  printf("made %d %d\n", exps, imps);
  return 0;
}
