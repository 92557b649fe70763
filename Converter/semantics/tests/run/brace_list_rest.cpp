// Brace lists that name fewer elements than the array has: the rest of a
// scalar table is zero, the rest of a class array is default-constructed,
// in order, after the elements the list gives (a receive queue of frames,
// a matrix of channels, a table of status bytes).
// sdcc cannot build: the given elements are class temporaries returned by value
extern "C" int printf(const char *, ...);

int serial = 0;
int ended = 0;

// Ends are counted, not traced: the temporaries of a list's elements end
// at other times in the two builds.
struct Frame {
  int id;
  int length;
  Frame() : id(100 + serial++), length(0) {}
  Frame(int n) : id(serial++), length(n) {}
  Frame(const Frame &other) : id(other.id), length(other.length) {}
  ~Frame() { ++ended; }
};

struct Channel {
  unsigned char gain;
  Channel() : gain(1) { ++serial; }
  Channel(int g) : gain((unsigned char)g) { ++serial; }
};

// Each element made by default asks for the next number.
int nextSlot() { return serial++; }
struct Slot {
  int number;
  Slot(int n = nextSlot()) : number(n) {}
};

unsigned char status[300] = {0x81, 0x42};
int limits[4][3] = {{1, 2}, {3}};
Frame queue[6] = {Frame(10), Frame(20)};
Channel matrix[3][4] = {{Channel(7)}, {Channel(8), Channel(9)}};
Slot slots[5] = {Slot(40)};

int sum(const unsigned char *bytes, int count) {
  int total = 0;
  for (int i = 0; i < count; ++i) total += bytes[i];
  return total;
}

void localTables() {
  Frame pending[4] = {Frame(3)};
  static Channel spare[5] = {Channel(2)};
  int readings[8] = {5};
  printf("pending %d %d %d\n", pending[0].length, pending[1].id, pending[3].id);
  printf("spare %d %d\n", spare[0].gain, spare[4].gain);
  printf("readings %d %d\n", readings[0], readings[7]);
}

int main() {
  printf("status %d %d %d\n", status[0], status[1], sum(status, 300));
  printf("limits %d %d %d %d\n", limits[0][1], limits[0][2], limits[1][0], limits[3][2]);
  for (int i = 0; i < 6; ++i) printf("queue %d %d\n", queue[i].id, queue[i].length);
  for (int r = 0; r < 3; ++r)
    printf("matrix %d %d %d %d\n", matrix[r][0].gain, matrix[r][1].gain, matrix[r][2].gain, matrix[r][3].gain);
  for (int i = 0; i < 5; ++i) printf("slot %d\n", slots[i].number);
  localTables();
  localTables();
  printf("ended %d\n", ended);
  return 0;
}
