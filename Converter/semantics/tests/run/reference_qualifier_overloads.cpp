// A motor controller's fixed-point settings, passed by reference to
// overload pairs that differ only in the const of a referred type: a
// non-const object binds the plain reference, a const one (a const
// object, a const reference, a member of a const object) or a temporary
// the const one, also with further parameters beside it, for class values
// and ints alike. Member functions and their const overloads answer the
// same way through the object, and a class with C(C &) beside
// C(const C &) copies a non-const object with the first (which may mark
// its source) and a const one or a temporary with the second.
// sdcc cannot build: class temporaries T(x) are made and returned by value
// ("Function cannot return aggregate", "too many parameters")
extern "C" int printf(const char *, ...);

class Fix {
 public:
  int raw;
  Fix(int r) : raw(r) {}
  int scaled() { return raw * 2; }
  int scaled() const { return raw * 3; }
  // Takes another setting into this one: a changeable one is cleared.
  int take(Fix &other) { raw += other.raw; other.raw = 0; return 1; }
  int take(const Fix &other) { raw += other.raw; return 2; }
  int peek(Fix &other) const { return other.raw > raw ? 3 : 5; }
  int peek(const Fix &other) const { return other.raw > raw ? 4 : 6; }
};

// Adds b into a when a may change; only reads a when it is const.
int blend(Fix &a, const Fix &b) { a.raw += b.raw; return 1; }
int blend(const Fix &, const Fix &) { return 2; }

int mix3(Fix &, Fix &, const Fix &) { return 1; }
int mix3(const Fix &, const Fix &, const Fix &) { return 2; }

int mixv(Fix &, volatile Fix &) { return 1; }
int mixv(const Fix &, const volatile Fix &) { return 2; }

// Further parameters of other types and a default do not change the pick.
int tune(Fix &, int gain, int shift = 0) { return 10 + gain + shift; }
int tune(const Fix &, int gain, int shift = 0) { return 20 + gain + shift; }

int accumulate(int &total, const int &step) { total += step; return 1; }
int accumulate(const int &, const int &) { return 2; }

int limit(unsigned char &, const unsigned char &) { return 1; }
int limit(const unsigned char &, const unsigned char &) { return 2; }

class Frame {
 public:
  int id;
  int marked;
  Frame(int i) : id(i), marked(0) {}
  // Copying a changeable frame marks the source as copied.
  Frame(Frame &other) : id(other.id + 100), marked(0) { other.marked = 1; printf("copy of frame %d\n", other.id); }
  Frame(const Frame &other) : id(other.id + 200), marked(0) { printf("copy of const frame %d\n", other.id); }
};

class Channel {
 public:
  Fix gain;
  Channel(int g) : gain(g) {}
};

int main() {
  Fix speed(5), ramp(2);
  const Fix cap(40);
  const Fix &view = speed;
  int r = blend(speed, ramp);
  printf("blend plain %d raw %d\n", r, speed.raw);
  printf("blend const object %d\n", blend(cap, ramp));
  printf("blend const reference %d\n", blend(view, cap));
  printf("blend temporary %d\n", blend(Fix(1), ramp));
  printf("mix3 %d %d\n", mix3(speed, ramp, cap), mix3(speed, cap, ramp));
  printf("mixv %d %d\n", mixv(speed, ramp), mixv(cap, ramp));
  printf("tune %d %d %d\n", tune(speed, 1), tune(cap, 2, 3), tune(view, 4));

  const Channel fixed(7);
  Channel live(8);
  printf("blend members %d %d\n", blend(live.gain, ramp), blend(fixed.gain, ramp));

  int total = 3, step = 4;
  const int most = 9;
  r = accumulate(total, step);
  printf("accumulate plain %d total %d\n", r, total);
  printf("accumulate const %d, rvalue %d\n", accumulate(most, step), accumulate(total + 1, step));
  unsigned char level = 1, top = 200;
  printf("limit %d\n", limit(level, top));

  Fix source(6);
  printf("scaled %d %d %d\n", speed.scaled(), cap.scaled(), view.scaled());
  r = speed.take(source);
  printf("take plain %d speed %d source %d\n", r, speed.raw, source.raw);
  r = speed.take(cap);
  printf("take const %d speed %d cap %d\n", r, speed.raw, cap.raw);
  printf("peek %d %d\n", cap.peek(speed), speed.peek(cap));

  Frame first(1);
  const Frame still(2);
  const Frame &alias = first;
  Frame a(first);
  printf("a %d first marked %d\n", a.id, first.marked);
  Frame b(still);
  Frame c = alias;
  Frame d(Frame(3));
  printf("b %d c %d d %d still marked %d\n", b.id, c.id, d.id, still.marked);
  return 0;
}
