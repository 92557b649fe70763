// A reference that is not to const binds no const object, of its own type
// or of a derived class: the call finds no function that takes it, and an
// overload taking a reference to const is chosen instead.
struct Fixed {
  int v;
  Fixed &operator*=(Fixed &o) { v *= o.v; return *this; }
};
struct Scaled : Fixed { int shift; };
void clear(int &r) { r = 0; }
void reset(Fixed &x) { x.v = 0; }
int which(int &) { return 1; }
int which(const int &) { return 2; }

int use(const Fixed &b, const int &ci, const Scaled &s, Fixed &plain, int &n) {
  Fixed product;
  product.v = 3;
  product *= b;        // expect T240
  reset(b);            // expect T208
  reset(s);            // expect T208
  clear(ci);           // expect T208
  product *= plain;
  reset(plain);
  clear(n);
  return which(ci) + which(n) + product.v;
}

int main() { return 0; }
