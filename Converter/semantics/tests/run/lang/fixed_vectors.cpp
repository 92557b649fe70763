// Fixed-point arithmetic as a sensor filter would use it: an 8.8 value
// class with member and non-member operators, conversions both ways
// (a converting constructor and a conversion function), a two-element
// vector over it with operator[] returning a reference, class values
// returned and passed by value, and a count of the objects built and
// copied so the trace shows every temporary's life.
extern "C" int printf(const char *, ...);

// Objects made, copied and destroyed, across every class of the program.
struct Census {
  static int made;
  static int copied;
  static int ended;
  static void show(const char *when) {
    // Copies count as objects too, so the live figure is made plus copied minus ended.
    printf("%s: made %d copied %d ended %d live %d\n", when, made, copied, ended,
           made + copied - ended);
  }
};
int Census::made = 0;
int Census::copied = 0;
int Census::ended = 0;

// A signed 8.8 value. The raw value stays within 16 bits everywhere.
class Fixed {
public:
  enum { FRACTION_BITS = 8, ONE = 1 << FRACTION_BITS };

  Fixed() : raw_(0) { ++Census::made; }
  // Not explicit, so a plain int can stand where a Fixed is wanted; 3 becomes raw 768.
  Fixed(int whole) : raw_(whole * ONE) { ++Census::made; }
  Fixed(const Fixed &other) : raw_(other.raw_) { ++Census::copied; }
  ~Fixed() { ++Census::ended; }

  // Sets raw_ after default construction because the int constructor would scale the argument by
  // ONE.
  static Fixed fromRaw(int raw) {
    Fixed f;
    f.raw_ = raw;
    return f;
  }
  // The product is widened to long before dividing, and den must not be zero. ratio(1, 4) gives
  // 256 / 4, raw 64.
  static Fixed ratio(int num, int den) { return fromRaw((int)(((long)num * ONE) / den)); }

  int raw() const { return raw_; }
  // Negating before the shift truncates toward zero: raw -640 (-2.5) gives -2, where shifting the
  // negative value would give -3. Values between -1 and 0 give 0 and so lose their sign.
  int whole() const { return raw_ >= 0 ? raw_ >> FRACTION_BITS : -((-raw_) >> FRACTION_BITS); }
  // Hundredths of the fraction, rounded down, for printing.
  int hundredths() const {
    int r = raw_ < 0 ? -raw_ : raw_;
    // For raw 640 the low byte is 128, and 12800 >> 8 is 50. The product is at most 25500, which
    // still fits in 16 bits.
    return ((r & (ONE - 1)) * 100) >> FRACTION_BITS;
  }
  operator int() const { return whole(); }

  Fixed &operator=(const Fixed &other) {
    raw_ = other.raw_;
    return *this;
  }
  Fixed &operator+=(const Fixed &o) {
    raw_ += o.raw_;
    return *this;
  }
  Fixed &operator-=(const Fixed &o) {
    raw_ -= o.raw_;
    return *this;
  }
  Fixed &operator*=(const Fixed &o) {
    // Multiplying two 8.8 values leaves 16 fraction bits, so the product is formed in long and
    // shifted back by 8: 768 * 64 is 49152, giving raw 192 (0.75).
    raw_ = (int)(((long)raw_ * o.raw_) >> FRACTION_BITS);
    return *this;
  }
  Fixed operator-() const { return fromRaw(-raw_); }
  Fixed &operator++() {
    raw_ += ONE;
    return *this;
  }
  Fixed operator++(int) {
    Fixed before(*this);
    raw_ += ONE;
    return before;
  }
  bool operator<(const Fixed &o) const { return raw_ < o.raw_; }
  bool operator==(const Fixed &o) const { return raw_ == o.raw_; }

  friend Fixed operator/(const Fixed &a, const Fixed &b);

private:
  int raw_;
};

Fixed operator+(const Fixed &a, const Fixed &b) {
  Fixed sum(a);
  sum += b;
  return sum;
}
Fixed operator-(const Fixed &a, const Fixed &b) {
  Fixed diff(a);
  diff -= b;
  return diff;
}
Fixed operator*(const Fixed &a, const Fixed &b) {
  Fixed product(a);
  product *= b;
  return product;
}
Fixed operator/(const Fixed &a, const Fixed &b) {
  // A zero divisor saturates, printing as 127.99 or -127.99. The negative limit is -32767, so that
  // negating it still fits in 16 bits.
  if (b.raw_ == 0) return Fixed::fromRaw(a.raw_ < 0 ? -32767 : 32767);
  // Scaling the dividend first keeps the fraction: 3 / 0.25 is 196608 / 64, raw 3072 (12.00).
  return Fixed::fromRaw((int)(((long)a.raw_ << Fixed::FRACTION_BITS) / b.raw_));
}
bool operator!=(const Fixed &a, const Fixed &b) { return !(a == b); }

void show(const Fixed &f) {
  // The sign comes from raw(), since whole() is 0 for a value such as -0.25.
  printf("%s%d.%02d", f.raw() < 0 ? "-" : "", f.whole() < 0 ? -f.whole() : f.whole(), f.hundredths());
}

void print(const char *label, const Fixed &f) {
  printf("%s ", label);
  show(f);
  printf(" (raw %d)\n", f.raw());
}

// Two fixed-point components.
class Vec2 {
public:
  Vec2() : x_(), y_() {}
  Vec2(const Fixed &x, const Fixed &y) : x_(x), y_(y) {}
  Vec2(int x, int y) : x_(x), y_(y) {}

  Fixed &operator[](int i) {
    // Index 0 selects x_; any other index selects y_.
    if (i == 0) return x_;
    return y_;
  }
  const Fixed &operator[](int i) const {
    if (i == 0) return x_;
    return y_;
  }
  const Fixed &x() const { return x_; }
  const Fixed &y() const { return y_; }

  Vec2 &operator+=(const Vec2 &o) {
    x_ += o.x_;
    y_ += o.y_;
    return *this;
  }
  Vec2 operator+(const Vec2 &o) const {
    Vec2 sum(*this);
    sum += o;
    return sum;
  }
  Vec2 operator*(const Fixed &k) const { return Vec2(x_ * k, y_ * k); }
  Fixed dot(const Vec2 &o) const { return x_ * o.x_ + y_ * o.y_; }
  Fixed lengthSquared() const { return dot(*this); }

private:
  Fixed x_, y_;
};

Vec2 operator-(const Vec2 &a, const Vec2 &b) { return Vec2(a.x() - b.x(), a.y() - b.y()); }

void print(const char *label, const Vec2 &v) {
  printf("%s (", label);
  show(v.x());
  printf(", ");
  show(v.y());
  printf(")\n");
}

// A first-order low-pass filter: out += (in - out) * alpha.
class LowPass {
public:
  LowPass(const Fixed &alpha) : alpha_(alpha), state_(0, 0) {}
  const Vec2 &feed(const Vec2 &sample) {
    // With alpha 0.25, samples of 8 move a component from 0 to 2.00 and then to 3.50.
    state_ += (sample - state_) * alpha_;
    return state_;
  }

private:
  Fixed alpha_;
  Vec2 state_;
};

// The square root by Newton's method, in fixed point.
Fixed root(const Fixed &value) {
  // Leaving here for zero or less also keeps the loop from starting with a zero guess.
  if (value.raw() <= 0) return Fixed(0);
  // Halving a tiny value could truncate to zero, so values below 1 start from 1.
  Fixed guess = value < Fixed(1) ? Fixed(1) : value / Fixed(2);
  for (int i = 0; i < 8; ++i) {
    Fixed next = (guess + value / guess) / Fixed(2);
    // Stops once a step changes nothing. For 25 the raw guesses run 3200, 1856, 1369, 1282, 1280,
    // and 1280 is 5.00.
    if (next == guess) break;
    guess = next;
  }
  return guess;
}

int clampToByte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

int main() {
  Census::show("start");
  {
    Fixed a(3);
    Fixed b = Fixed::ratio(1, 4);
    Fixed c = a + b;
    print("a", a);
    print("b", b);
    print("a+b", c);
    print("a-b", a - b);
    print("a*b", a * b);
    print("a/b", a / b);
    print("-a", -a);
    print("a/0", a / Fixed(0));
    Fixed d = c++;
    print("c++ was", d);
    print("c now", c);
    print("++c", ++c);
    printf("int(c) %d  c<a %d  a<c %d  a!=b %d\n", (int)c, c < a, a < c, a != b);
    int asInt = c;
    printf("converted %d clamped %d\n", asInt, clampToByte(c * Fixed(100)));
    Census::show("scalars");
  }
  // The block's objects have all ended by now, so live is 0.
  Census::show("after scalars");
  {
    Vec2 p(3, 4);
    Vec2 q(Fixed::ratio(1, 2), Fixed(-1));
    print("p", p);
    print("q", q);
    print("p+q", p + q);
    print("p-q", p - q);
    print("p*1.5", p * Fixed::ratio(3, 2));
    print("p.q", p.dot(q));
    print("|p|", root(p.lengthSquared()));
    // The non-const operator[] returns a reference, so these two edits change p itself, to (5,
    // 12).
    p[1] = Fixed(12);
    p[0] += Fixed(2);
    print("p edited", p);
    const Vec2 &cp = p;
    print("cp[1]", cp[1]);
    Census::show("vectors");
  }
  {
    LowPass filter(Fixed::ratio(1, 4));
    Vec2 steps[4];
    steps[0] = Vec2(8, 0);
    steps[1] = Vec2(8, 4);
    steps[2] = Vec2(8, 4);
    steps[3] = Vec2(0, 4);
    for (int i = 0; i < 4; ++i) {
      // feed returns a reference to the filter's own state; out is a copy of it.
      Vec2 out = filter.feed(steps[i]);
      printf("step %d: ", i);
      print("out", out);
    }
  }
  Census::show("end");
  // Exit status 0 needs every construction matched by a destruction. An elided copy removes one of
  // each, so the balance holds either way.
  return Census::made + Census::copied == Census::ended ? 0 : 1;
}
