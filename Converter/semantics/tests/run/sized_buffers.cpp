// Raw buffers sized by the classes they carry, as a driver keeps them for
// frames it receives: byte arrays of sizeof a class (and of an expression
// over it) at file level, in a function and as a member, filled through a
// pointer to the class and compared in size.
extern "C" int printf(const char *, ...);

struct Header {
  unsigned char kind;
  unsigned char length;
  int crc;
};

struct Frame {
  Header head;
  unsigned char body[6];
};

static char spare[sizeof(Frame)];

class Mailbox {
 public:
  Mailbox() : used(0) {}
  Frame *slot() { return (Frame *)storage; }
  int fits(int n) const { return n <= (int)sizeof storage; }
  int used;
 private:
  char storage[2 * sizeof(Frame) + 1];
};

int main() {
  char local[sizeof(Header)];
  Header *h = (Header *)local;
  h->kind = 3;
  h->length = 6;
  h->crc = 77;
  printf("header %d %d %d same %d\n", h->kind, h->length, h->crc, (int)(sizeof local == sizeof(Header)));
  Mailbox box;
  Frame *f = box.slot();
  f->head = *h;
  for (int i = 0; i < 6; ++i) f->body[i] = (unsigned char)(i * 5);
  printf("frame %d %d fits %d %d\n", f->head.crc, f->body[5], box.fits(sizeof(Frame)), box.fits(3 * sizeof(Frame)));
  printf("spare %d\n", (int)(sizeof spare == sizeof(Frame)));
  return 0;
}
