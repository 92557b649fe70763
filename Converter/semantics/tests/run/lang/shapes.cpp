// A shape hierarchy as a small display driver keeps it: an abstract base
// with pure virtual functions and a virtual destructor; classes two and
// three levels down that override some virtuals and inherit others;
// virtual calls from constructors and destructors, which reach the class
// being made or ended rather than the most derived one; shapes on the
// heap held by base pointers in an array made with new[] and deleted
// through them; copies and assignments that go through the base's;
// operators; a count of live shapes; and coordinates and sizes in fixed
// point with 4 fraction bits, all in ints.
extern "C" int printf(const char *, ...);

// Lengths and areas are ints counting sixteenths, so ONE is 16 and 2.5 is held as 40.
enum { FRACTION_BITS = 4, ONE = 1 << FRACTION_BITS };

// Multiplies rather than shifts so that a negative whole number is well defined: fixed(-2) is -32.
int fixed(int whole) { return whole * ONE; }
// The raw product carries 8 fraction bits and the shift drops 4 of them: 1.5 * 1.5 is 24 * 24 =
// 576, and 576 >> 4 is 36, or 2.25. Low bits are cut off, not rounded to nearest.
int mulFixed(int a, int b) { return (int)(((long)a * b) >> FRACTION_BITS); }
// pi * a * b with pi as 804 / 256.
int piTimes(int a, int b) { return (int)(((long)a * b * 804) >> (8 + FRACTION_BITS)); }

void printFixed(int raw) {
  int r = raw < 0 ? -raw : raw;
  // The sign is printed apart because a value such as -0.5 has a whole part of 0 that would lose
  // it. The fraction is cut to two digits: raw 40 prints 2.50 and raw 1 prints 0.06.
  printf("%s%d.%02d", raw < 0 ? "-" : "", r >> FRACTION_BITS, ((r & (ONE - 1)) * 100) >> FRACTION_BITS);
}

class Point {
public:
  Point() : x_(0), y_(0) {}
  Point(int x, int y) : x_(x), y_(y) {}

  Point &operator+=(const Point &d) {
    x_ += d.x_;
    y_ += d.y_;
    return *this;
  }
  bool operator==(const Point &o) const { return x_ == o.x_ && y_ == o.y_; }
  int x() const { return x_; }
  int y() const { return y_; }

private:
  int x_;
  int y_;
};

void printPoint(const Point &p) {
  printf("(");
  printFixed(p.x());
  printf(", ");
  printFixed(p.y());
  printf(")");
}

class Shape {
public:
  Shape(const char *label, const Point &at) : at_(at), serial_(++made) {
    label_ = label;
    ++live;
    printf("  make %s #%d as %s\n", label_, serial_, stage());
  }
  // A copy is a new object: it takes the next serial and counts as live, as the destructor will
  // count it down. Only the label pointer is copied, so the text must outlive both shapes.
  Shape(const Shape &other) : at_(other.at_), label_(other.label_), serial_(++made) {
    ++live;
    printf("  copy %s #%d from #%d\n", label_, serial_, other.serial_);
  }
  // Must stay virtual, since Group and main delete derived shapes through Shape pointers.
  virtual ~Shape() {
    --live;
    printf("  end %s #%d as %s\n", label_, serial_, stage());
  }
  // The serial number stays with the object.
  Shape &operator=(const Shape &other) {
    // Neither live nor made changes, as no object is created.
    at_ = other.at_;
    label_ = other.label_;
    printf("  assign shape #%d from #%d\n", serial_, other.serial_);
    return *this;
  }

  virtual int area() const = 0;
  virtual int perimeter() const = 0;
  virtual const char *kind() const = 0;
  // The class whose part of the object is being made or ended.
  virtual const char *stage() const { return "shape"; }
  virtual int corners() const { return 0; }
  virtual void scale(int) {}

  // Changes only at_, and is not virtual: moving a Group leaves the positions of its items alone.
  void moveBy(const Point &d) { at_ += d; }
  Shape &operator+=(const Point &d) {
    moveBy(d);
    return *this;
  }
  bool operator<(const Shape &o) const { return area() < o.area(); }
  // Compares measurements and position only; label, serial and kind play no part, so a Square can
  // equal a Rect.
  bool operator==(const Shape &o) const {
    return area() == o.area() && perimeter() == o.perimeter() && corners() == o.corners() && at_ == o.at_;
  }

  const Point &at() const { return at_; }
  const char *label() const { return label_; }
  int serial() const { return serial_; }

  // live rises in both constructors and falls in the destructor; made only rises and supplies the
  // serials.
  static int live;
  static int made;

private:
  Point at_;
  const char *label_;
  int serial_;
};
int Shape::live = 0;
int Shape::made = 0;

typedef Shape *ShapePointer;

class Rect : public Shape {
public:
  Rect(const char *label, const Point &at, int width, int height)
      : Shape(label, at), width_(width), height_(height) {
    printf("  rect part of #%d as %s\n", serial(), stage());
  }
  Rect(const Rect &other) : Shape(other), width_(other.width_), height_(other.height_) {}
  // For a Square or Tile this still prints "rect", because the more derived parts have already
  // ended. The base destructor follows.
  ~Rect() { printf("  rect part of #%d ends as %s\n", serial(), stage()); }
  Rect &operator=(const Rect &other) {
    // The base part has to be assigned explicitly; without this call the position and label would
    // keep their old values.
    Shape::operator=(other);
    width_ = other.width_;
    height_ = other.height_;
    return *this;
  }

  int area() const { return mulFixed(width_, height_); }
  int perimeter() const { return 2 * (width_ + height_); }
  const char *kind() const { return "rect"; }
  const char *stage() const { return "rect"; }
  int corners() const { return 4; }
  // The factor is fixed point too: 24 means 1.5 and turns a side of 40 into 60.
  void scale(int factor) {
    width_ = mulFixed(width_, factor);
    height_ = mulFixed(height_, factor);
  }
  int width() const { return width_; }

private:
  int width_;
  int height_;
};

// Inherits everything but its kind and stage from Rect.
class Square : public Rect {
public:
  Square(const char *label, const Point &at, int side) : Rect(label, at, side, side) {}
  const char *kind() const { return "square"; }
  const char *stage() const { return "square"; }
};

// Three levels down; copies and assigns with the generated members.
class Tile : public Square {
public:
  Tile(const Point &at, int side, int colour) : Square("tile", at, side), colour_(colour) {}
  // The answer can change during the object's life, as paint and assignment both alter colour_.
  const char *kind() const { return colour_ == 0 ? "blank tile" : "tile"; }
  int colour() const { return colour_; }
  void paint(int colour) { colour_ = colour; }

private:
  int colour_;
};

class Ellipse : public Shape {
public:
  Ellipse(const char *label, const Point &at, int rx, int ry) : Shape(label, at), rx_(rx), ry_(ry) {}
  int area() const { return piTimes(rx_, ry_); }
  // A rough perimeter: pi * (rx + ry).
  int perimeter() const { return piTimes(rx_ + ry_, ONE); }
  const char *kind() const { return "ellipse"; }
  void scale(int factor) {
    rx_ = mulFixed(rx_, factor);
    ry_ = mulFixed(ry_, factor);
  }

protected:
  int rx_;
  int ry_;
};

class Circle : public Ellipse {
public:
  Circle(const char *label, const Point &at, int radius) : Ellipse(label, at, radius, radius) {}
  // Doubles after the low bits are cut, so a radius of 32 gives 2 * 100 = 200, where the inherited
  // formula would give 201.
  int perimeter() const { return 2 * piTimes(rx_, ONE); }
  const char *kind() const { return "circle"; }
};

// Owns the shapes added to it and deletes them through their base.
class Group : public Shape {
public:
  Group(const char *label) : Shape(label, Point()), items_(new ShapePointer[2]), count_(0), capacity_(2) {}
  // This body runs before the base destructor, so the items end, in the order they were added,
  // before the group's own end line.
  ~Group() {
    printf("  group #%d deletes %d shapes\n", serial(), count_);
    for (int i = 0; i < count_; ++i) delete items_[i];
    delete[] items_;
  }
  // The group takes ownership, so the shape must come from new and be added to one owner only.
  // When the array is full, only the pointers move to a larger one; the shapes stay where they
  // are.
  void add(Shape *shape) {
    if (count_ == capacity_) {
      Shape **bigger = new ShapePointer[capacity_ * 2];
      for (int i = 0; i < count_; ++i) bigger[i] = items_[i];
      delete[] items_;
      items_ = bigger;
      capacity_ *= 2;
    }
    items_[count_++] = shape;
  }
  // Sums through virtual calls, so a group inside a group works, and an empty group gives 0.
  int area() const {
    int sum = 0;
    for (int i = 0; i < count_; ++i) sum += items_[i]->area();
    return sum;
  }
  int perimeter() const {
    int sum = 0;
    for (int i = 0; i < count_; ++i) sum += items_[i]->perimeter();
    return sum;
  }
  const char *kind() const { return "group"; }
  int corners() const {
    int sum = 0;
    for (int i = 0; i < count_; ++i) sum += items_[i]->corners();
    return sum;
  }
  void scale(int factor) {
    for (int i = 0; i < count_; ++i) items_[i]->scale(factor);
  }

private:
  Shape **items_;
  int count_;
  int capacity_;
};

void report(const Shape &s) {
  printf("  %s #%d %s at ", s.label(), s.serial(), s.kind());
  printPoint(s.at());
  printf(" area ");
  printFixed(s.area());
  printf(" perimeter ");
  printFixed(s.perimeter());
  printf(" corners %d\n", s.corners());
}

// Returns a reference to one of its arguments, not a copy, and gives a when the areas are equal.
const Shape &larger(const Shape &a, const Shape &b) { return a < b ? b : a; }

void grow(Shape &s, int factor) {
  s.scale(factor);
  s += Point(fixed(1), fixed(1));
}

// Insertion sort by area, smallest first; equal areas keep their order.
void sortByArea(Shape **shapes, int count) {
  for (int i = 1; i < count; ++i) {
    Shape *moving = shapes[i];
    int j = i;
    // j > 0 is tested first so that shapes[-1] is not read. The strict comparison stops at an
    // equal area, which keeps ties in order.
    while (j > 0 && *moving < *shapes[j - 1]) {
      shapes[j] = shapes[j - 1];
      --j;
    }
    shapes[j] = moving;
  }
}

int main() {
  printf("live %d\n", Shape::live);
  {
    printf("on the stack:\n");
    Rect door("door", Point(fixed(1), fixed(2)), fixed(3), fixed(7));
    Square window("window", Point(fixed(5), fixed(5)), fixed(2) + ONE / 2);
    Tile tile(Point(0, 0), fixed(1), 3);
    Circle lamp("lamp", Point(fixed(-2), ONE / 4), fixed(2));
    report(door);
    report(window);
    report(tile);
    report(lamp);

    printf("copies:\n");
    Rect copy(door);
    copy += Point(fixed(1), 0);
    report(copy);
    printf("  door == copy %d\n", door == copy);
    copy += Point(fixed(-1), 0);
    printf("  moved back: door == copy %d\n", door == copy);
    grow(copy, fixed(2));
    report(copy);
    Rect frame("frame", Point(), fixed(1), fixed(1));
    // Copies only the Rect part: frame keeps its serial and the kind "rect", but now carries the
    // label "window".
    frame = window;
    report(frame);
    printf("  window == frame %d, frame < door %d, door < frame %d\n", window == frame, frame < door,
           door < frame);
    Tile other(tile);
    other.paint(0);
    report(other);
    // The generated assignment goes through Rect's and then copies colour_, so other changes from
    // "blank tile" back to "tile".
    other = tile;
    report(other);
    printf("  tile == other %d\n", tile == other);
    printf("  larger of door and lamp: %s\n", larger(door, lamp).label());
    printf("  larger of lamp and window: %s\n", larger(lamp, window).label());
    printf("live %d\n", Shape::live);
  }
  printf("live %d\n", Shape::live);
  {
    printf("on the heap:\n");
    const int count = 5;
    Shape **shapes = new ShapePointer[count];
    shapes[0] = new Circle("coin", Point(fixed(3), 0), ONE + ONE / 2);
    shapes[1] = new Rect("slab", Point(0, fixed(3)), fixed(4), ONE / 2);
    shapes[2] = new Tile(Point(fixed(2), fixed(2)), fixed(2), 7);
    shapes[3] = new Ellipse("egg", Point(), fixed(1), fixed(2));
    // Kept as a Group pointer because add is not part of Shape.
    Group *panel = new Group("panel");
    panel->add(new Square("key", Point(ONE, ONE), ONE));
    panel->add(new Circle("led", Point(fixed(2), ONE), ONE / 2));
    panel->add(new Tile(Point(fixed(3), ONE), ONE, 1));
    shapes[4] = panel;
    printf("sorted by area:\n");
    // The raw areas are coin 113, slab 32, tile 64, egg 100 and panel 16 + 12 + 16 = 44, so the
    // order becomes slab, panel, tile, egg, coin.
    sortByArea(shapes, count);
    int total = 0;
    for (int i = 0; i < count; ++i) {
      report(*shapes[i]);
      total += shapes[i]->area();
    }
    printf("  total area ");
    printFixed(total);
    printf("\n");
    printf("scaled by 1.5:\n");
    for (int i = 0; i < count; ++i) shapes[i]->scale(ONE + ONE / 2);
    for (int i = 0; i < count; ++i) report(*shapes[i]);
    // Prints 8: five shapes in the array and three held by the panel.
    printf("live %d\n", Shape::live);
    // Deleting the panel also deletes its three items, which is why they are not in this array.
    // The delete[] after the loop frees only the pointers.
    for (int i = 0; i < count; ++i) delete shapes[i];
    delete[] shapes;
  }
  printf("live %d made %d\n", Shape::live, Shape::made);
  return Shape::live;
}
