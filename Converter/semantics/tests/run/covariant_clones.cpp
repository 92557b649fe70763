// Message objects copied through a virtual clone() whose overrides return
// their own class (covariant results, through pointers and references),
// under a base with a pure virtual destructor that has its body, and a
// pure function with a body that an override calls by its qualified name.
extern "C" int printf(const char *, ...);

class Message {
 public:
  Message(int c) : tag(c) { printf("Message(%d)\n", tag); }
  virtual ~Message() = 0;
  virtual Message *clone() const = 0;
  virtual Message &touch() = 0;
  virtual int checksum() const = 0;
  int tag;
};

Message::~Message() { printf("~Message %d\n", tag); }
int Message::checksum() const { return tag & 0x7f; }

class Ping : public Message {
 public:
  Ping(int seq) : Message(1), sequence(seq) { printf("Ping(%d)\n", sequence); }
  Ping(const Ping &o) : Message(o.tag), sequence(o.sequence + 100) { printf("copy Ping %d\n", sequence); }
  ~Ping() { printf("~Ping %d\n", sequence); }
  Ping *clone() const { return new Ping(*this); }
  Ping &touch() { ++sequence; return *this; }
  int checksum() const { return Message::checksum() + sequence; }
  int sequence;
};

class Reset : public Ping {
 public:
  Reset() : Ping(0), delay(5) { tag = 9; printf("Reset()\n"); }
  Reset(const Reset &o) : Ping(o), delay(o.delay * 2) { printf("copy Reset %d\n", delay); }
  ~Reset() { printf("~Reset %d\n", delay); }
  Reset *clone() const { return new Reset(*this); }
  Reset &touch() { Ping::touch(); ++delay; return *this; }
  int delay;
};

static void send(const Message &m) { printf("send tag %d sum %d\n", m.tag, m.checksum()); }

int main() {
  Ping ping(7);
  Reset reset;
  Message *queue[3];
  queue[0] = ping.clone();
  queue[1] = reset.clone();
  Message &base = reset;
  queue[2] = base.clone();
  for (int i = 0; i < 3; ++i) send(queue[i]->touch());
  Ping *copy = ping.clone();
  printf("copy %d\n", copy->touch().sequence);
  Reset *again = reset.clone();
  int delay = again->touch().delay;
  printf("again %d %d\n", delay, again->sequence);
  delete again;
  delete copy;
  for (int i = 2; i >= 0; --i) delete queue[i];
  return 0;
}
