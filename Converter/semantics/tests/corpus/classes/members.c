// Classes with members, bases and member functions.
class Point {
public:
  int x, y;
  Point() { x = 0; y = 0; }
  int sum() const { return x + y; }
};

class Pixel : public Point {
  unsigned char colour;
public:
  unsigned char shade() { return colour; }
};

struct Pair { int first; int second; };
// Both members share the same storage, so writing bytes changes value.
union Word { unsigned short value; unsigned char bytes[2]; };
// Counting starts at 0, so slow is 1.
enum Mode { off, slow, fast = 5 };

Mode current = slow;
