// Objects deleted through a pointer to their base: a virtual destructor
// runs the most derived destructor first, then each base's, and the whole
// object is released. Also run under valgrind
// (E2E.HeapProgramsUnderValgrind).
extern "C" int printf(const char *format, ...);

int made = 0, gone = 0;

class Shape {
 public:
  Shape() { ++made; }
  virtual ~Shape() {
    ++gone;
    printf("~Shape\n");
  }
  virtual int area() const { return 0; }
};

class Rect : public Shape {
 public:
  Rect(int w, int h) : width(w), height(h) { ++made; }
  ~Rect() {
    ++gone;
    printf("~Rect %dx%d\n", width, height);
  }
  int area() const { return width * height; }

 private:
  int width, height;
};

// A third level that holds storage of its own and frees it in its destructor.
class Labelled : public Rect {
 public:
  Labelled(int w, int h, int n) : Rect(w, h), count(n), marks(new int[n]) {
    ++made;
    for (int i = 0; i < n; ++i) marks[i] = i;
  }
  ~Labelled() {
    ++gone;
    printf("~Labelled %d\n", marks[count - 1]);
    delete [] marks;
  }

 private:
  int count;
  int *marks;
};

int main() {
  Shape *shapes[3];
  shapes[0] = new Shape;
  shapes[1] = new Rect(2, 3);
  shapes[2] = new Labelled(4, 5, 6);
  int total = 0;
  for (int i = 0; i < 3; ++i) total += shapes[i]->area();
  printf("area %d made %d\n", total, made);
  for (int i = 2; i >= 0; --i) delete shapes[i];
  printf("made %d gone %d\n", made, gone);
  Shape *none = 0;
  delete none;
  return 0;
}
