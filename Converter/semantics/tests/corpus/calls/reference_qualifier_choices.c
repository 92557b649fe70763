// Overloads whose reference parameters differ only in const: a call that
// binds a less qualified reference at one argument and a more qualified one
// at another is ambiguous. A reference that is not to const takes no member
// of a const object (through a reference or a const object of its own), a
// member of a const object is not assigned, and a class whose only copy
// constructor takes C & cannot copy a const object.
struct Fix { int raw; };
struct Holder { Fix part; int count; };
class Frame {
 public:
  int id;
  Frame(int i) : id(i) {}
  Frame(Frame &other) : id(other.id) {}
};

int cross(Fix &, const Fix &) { return 1; }
int cross(const Fix &, Fix &) { return 2; }
int mixed(Fix &, const Fix &, const Fix &) { return 1; }
int mixed(const Fix &, Fix &, Fix &) { return 2; }
int both(int &, const int &) { return 1; }
int both(const int &, int &) { return 2; }
void clear(Fix &f) { f.raw = 0; }
void zero(int &n) { n = 0; }
int pick(Fix &) { return 1; }
int pick(const Fix &) { return 2; }

int use(Fix &a, Fix &b, const Holder &h, Holder &plain) {
  int x = 1, y = 2;
  int r = cross(a, b);         // expect T208
  r += mixed(a, b, b);         // expect T208
  r += both(x, y);             // expect T208
  clear(h.part);               // expect T208
  zero(h.count);               // expect T208
  clear(plain.part);
  zero(plain.count);
  r += pick(h.part) + pick(plain.part);
  r += cross(a, h.part) + mixed(a, h.part, h.part);
  const Holder kept = {{1}, 2};
  clear(kept.part);            // expect T208
  kept.count = 3;              // expect T310
  plain.count = 4;
  return r + pick(kept.part);
}

int copies(const Frame &shown, Frame &live) {
  const Frame still(1);
  Frame a(still);              // expect T208
  Frame b(shown);              // expect T208
  Frame c(live);
  return a.id + b.id + c.id;
}

int main() { return 0; }
