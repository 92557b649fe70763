// A goto forward into a block past the declarations of a struct of scalars
// and an array of a struct derived from one, both without initializers: C++
// takes the jump (nothing constructs or ends them), and the objects are
// used once assigned.
extern "C" int printf(const char *, ...);

struct Plain {
  int x;
  char c;
};
struct More : Plain {
  int y;
};

int step(int k) {
  int total = 0;
  if (k > 1) goto inside;
  total = 100;
  {
    Plain p;
    More m[2];
  inside:
    p.x = k;
    p.c = 'a';
    m[1].x = k * 2;
    m[1].y = k * 3;
    total += p.x + m[1].x + m[1].y + (p.c == 'a');
  }
  return total;
}

int main() {
  printf("%d %d %d\n", step(0), step(1), step(5));
  return 0;
}
