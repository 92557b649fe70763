// Explicit casts of pointer differences to arithmetic types: the C keeps
// the cast, since a difference of two pointers is ptrdiff_t there, so an
// (int) of one is an int for printf's %d and (unsigned char) wraps it.
extern "C" int printf(const char *, ...);

struct Frame {
  unsigned char bytes[24];
  unsigned char *head;
  Frame() : head(bytes) {}
  void put(int count) { head += count; }
  int used() const { return (int)(head - bytes); }
};

int main() {
  char line[40];
  char *cursor = line + 13;
  char *mark = line + 5;
  printf("offsets %d %d\n", (int)(cursor - line), (int)(mark - cursor));
  printf("wrapped %u\n", (unsigned)(unsigned char)(mark - cursor));
  printf("scaled %d\n", (int)((cursor - mark) * 3 + 1));
  printf("chosen %d\n", (int)(cursor > mark ? cursor - mark : mark - cursor));
  Frame frame;
  frame.put(7);
  frame.put(2);
  printf("used %d left %d\n", frame.used(), (int)(frame.bytes + 24 - frame.head));
  long wide = (long)(cursor - line);
  printf("wide %ld\n", wide);
  return 0;
}
