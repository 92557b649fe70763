// A UART driver layer: an abstract port, a ring-buffered port over a
// simulated register block, a loop-back port; a logger holding a
// reference to the port; static instance counts; destructors on exits.
extern "C" int printf(const char *format, ...);

class Port {
public:
  static int open;
  Port() { ++open; }
  virtual ~Port() { --open; printf("port closed, %d open\n", open); }
  virtual bool put(unsigned char c) = 0;
  virtual int get() = 0;
  // Returns how many characters put accepted, stopping at the first refusal.
  int write(const char *text) {
    int n = 0;
    while (*text && put((unsigned char)*text++)) ++n;
    return n;
  }
};
int Port::open = 0;

class Ring {
  unsigned char bytes[8];
  unsigned char head, tail;
public:
  Ring() : head(0), tail(0) {}
  // One slot stays unused, since head == tail already means empty; the eight bytes hold at most
  // seven.
  bool full() const { return (unsigned char)((head + 1) & 7) == tail; }
  bool empty() const { return head == tail; }
  bool push(unsigned char c) {
    if (full()) return false;
    bytes[head] = c;
    head = (unsigned char)((head + 1) & 7);
    return true;
  }
  int pop() {
    // Stored bytes come back as 0 to 255, so -1 cannot be mistaken for data.
    if (empty()) return -1;
    int c = bytes[tail];
    tail = (unsigned char)((tail + 1) & 7);
    return c;
  }
};

class LoopPort : public Port {
  Ring ring;
public:
  // Pops the oldest byte still waiting, or prints -1 if the ring was drained.
  ~LoopPort() { printf("loop drained at %d\n", ring.pop()); }
  bool put(unsigned char c) { return ring.push(c); }
  int get() { return ring.pop(); }
};

class CountingPort : public LoopPort {
  int sent;
public:
  CountingPort() : sent(0) {}
  ~CountingPort() { printf("sent %d\n", sent); }
  bool put(unsigned char c) {
    // The qualified name bypasses virtual dispatch; a plain put(c) would call itself.
    bool ok = LoopPort::put(c);
    if (ok) ++sent;
    return ok;
  }
};

class Logger {
  // The port must outlive the logger; run() declares it first, so it is destroyed last.
  Port &port;
  int lines;
public:
  Logger(Port &p) : port(p), lines(0) {}
  ~Logger() { printf("logger wrote %d lines\n", lines); }
  Logger &operator<<(const char *s) { port.write(s); return *this; }
  Logger &operator<<(int v) {
    char digits[6];
    int n = 0;
    if (v == 0) digits[n++] = '0';
    // Digits come lowest first, 42 as '2' then '4', so the next loop sends them backwards.
    while (v > 0 && n < 5) { digits[n++] = (char)('0' + v % 10); v /= 10; }
    while (n > 0) port.put((unsigned char)digits[--n]);
    return *this;
  }
  void end() { ++lines; }
};

int drain(Port &p) {
  int n = 0, c;
  while ((c = p.get()) >= 0) { printf("%c", c); ++n; }
  printf("|\n");
  return n;
}

int run(int mode) {
  CountingPort port;
  Logger log(port);
  log << "t=" << 42;
  log.end();
  if (mode == 1) {
    // drain runs before this printf prints, so the buffered text comes out ahead of "early 4".
    printf("early %d\n", drain(port));
    return 1;
  }
  // The ring still holds the four bytes of "t=42", so only "abc" fits and drain returns 7.
  log << "abcdefgh";
  log.end();
  printf("drained %d\n", drain(port));
  return 0;
}

int main() {
  printf("%d\n", run(1));
  printf("%d\n", run(0));
  Port *p = new LoopPort;
  p->write("xy");
  printf("got %d, open %d\n", p->get(), Port::open);
  // The virtual destructor reaches LoopPort, which pops the remaining 'y' before Port lowers the
  // open count.
  delete p;
  return Port::open;
}
