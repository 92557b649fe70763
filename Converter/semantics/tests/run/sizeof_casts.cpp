// Explicit casts of sizeof values: sizeof is size_t (unsigned) in C, so a
// cast to int must stay in the C text for signed arithmetic and for the
// printf formats to hold.
extern "C" int printf(const char *, ...);

struct Frame {
  unsigned char head;
  unsigned char body[6];
};

char buffer[10];
int used = 20;
Frame frames[4];

int room(int taken) { return (int)sizeof buffer - taken; }

int main() {
  int left = (int)sizeof buffer - used;
  printf("left %d negative %d\n", left, (int)sizeof buffer - used < 0);
  printf("frames %d\n", (int)(sizeof frames / sizeof frames[0]));
  printf("room %d %d\n", room(3), room(12));
  int which = 1;
  printf("chosen %d\n", (int)(which ? sizeof buffer : sizeof frames) - 16);
  printf("comma %d\n", (int)(used++, sizeof(Frame)) - 8);
  printf("shifted %d\n", (int)(sizeof buffer << 1) - 30);
  printf("negated %d\n", -(int)sizeof(Frame));
  long wide = (long)sizeof frames - 100;
  printf("wide %ld\n", wide);
  int plain = 5;
  printf("plain %d\n", (int)plain - 6);
  return left < 0 ? 0 : 1;
}
