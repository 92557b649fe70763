// ec++ only: int() is a value of 0 in C++, a construction of a non-class here
struct Defined { int v; Defined(int a, int b); ~Defined(); };
struct Declared;
class Sealed {
  ~Sealed();
public:
  Sealed();
};
Declared *later(void);
int use(int x) {
  int a = int();          // expect T381
  int b = int(x, 2);      // expect T381
  int c = int(x);
  long w = long();        // expect T381
  unsigned u = unsigned(); // expect T381
  Defined d = Defined(x); // expect T302
  Defined e = Defined(x, x, x); // expect T290
  Declared z;             // expect T315
  Sealed s;               // expect T202
  Sealed row[2];          // expect T202
  return a + b + c + (int)(w + u);
}
