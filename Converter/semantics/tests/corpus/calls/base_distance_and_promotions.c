// ec++ only: two overload rules of EC++ refuse calls that C++ resolves.
// Every base is at the same distance from a class, so f(Base *) and
// f(Middle *) given a Leaf * are ambiguous (C++ takes the nearer base);
// every integral promotion ranks alike, so put(int) and put(unsigned)
// given an unsigned char, a char, a short, a bool or an enumerator are
// ambiguous (C++ takes the promotion to int). The conversion written out
// is taken.
class Base { public: int b; };
class Middle : public Base { public: int m; };
class Leaf : public Middle { public: int l; };

int route(Base *p) { return 1; }
int route(Middle *p) { return 2; }

int put(int v) { return v; }
int put(unsigned v) { return (int)v + 1; }

enum Level { Low, High };

int main() {
  Leaf leaf;
  unsigned char status = 3;
  char c = 'a';
  short s = 2;
  bool on = true;
  int r = route(&leaf);           // expect T208
  r += put(status);               // expect T208
  r += put(c);                    // expect T208
  r += put(s);                    // expect T208
  r += put(on);                   // expect T208
  r += put(High);                 // expect T208
  r += route((Middle *)&leaf);
  Middle *middle = &leaf;
  r += route(middle);
  r += put((int)status) + put((int)c) + put((int)s) + put((int)on) + put((int)High);
  return r;
}
