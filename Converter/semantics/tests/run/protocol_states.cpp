// A frame parser as a state object per state, switched through base
// pointers; each state's virtual handler switches on an enum member.
extern "C" int printf(const char *, ...);

// State and Parser refer to each other, and feed needs only the name here.
class Parser;

class State {
 public:
  enum Kind { IDLE, LENGTH, BODY, CHECK };
  State(Kind k) : kind(k) { printf("State(%d)\n", kind); }
  // Virtual because main deletes the states through State pointers.
  virtual ~State() { printf("~State(%d)\n", kind); }
  // Consumes one byte and returns the state that takes the next one; returning this means no
  // change.
  virtual State *feed(Parser &p, unsigned char b) = 0;
  // CheckState keeps this default, so its transitions print as "state".
  virtual const char *name() const { return "state"; }
  Kind which() const { return kind; }
 protected:
  Kind kind;
};

class Parser {
 public:
  Parser();
  // Reads only the counters and does not free the states, which main has already deleted by then.
  ~Parser() { printf("~Parser frames=%d errors=%d\n", frames, errors); }
  void run(const unsigned char *bytes, int n);
  unsigned char length;
  unsigned char got;
  unsigned char sum;
  unsigned char body[8];
  int frames;
  int errors;
  State *idle;
  State *len;
  State *body_state;
  State *check;
 private:
  State *current;
};

class IdleState : public State {
 public:
  IdleState() : State(IDLE) {}
  State *feed(Parser &p, unsigned char b) {
    switch (kind) {
      case IDLE:
        // Clearing the sum and fill count here starts each frame afresh after an earlier good or
        // failed one.
        if (b == 0x7E) { p.sum = 0; p.got = 0; return p.len; }
        return this;
      default:
        return p.idle;
    }
  }
  const char *name() const { return "idle"; }
};

class LengthState : public State {
 public:
  LengthState() : State(LENGTH) {}
  State *feed(Parser &p, unsigned char b) {
    // The upper limit is the size of body. Zero is refused because BodyState stores a byte before
    // it compares got with length.
    if (b == 0 || b > 8) { p.errors++; return p.idle; }
    p.length = b;
    p.sum = (unsigned char)(p.sum + b);
    return p.body_state;
  }
  const char *name() const { return "length"; }
};

class BodyState : public State {
 public:
  BodyState() : State(BODY) {}
  State *feed(Parser &p, unsigned char b) {
    // got stays below length, at most 8, because the state changes as soon as the two are equal.
    p.body[p.got++] = b;
    p.sum = (unsigned char)(p.sum + b);
    switch (p.got == p.length ? CHECK : kind) {
      case CHECK: return p.check;
      case BODY: return this;
      default: return p.idle;
    }
  }
  const char *name() const { return "body"; }
};

class CheckState : public State {
 public:
  CheckState() : State(CHECK) {}
  State *feed(Parser &p, unsigned char b) {
    // The sum covers the length and the body but not the start byte: 02 + 10 + 20 gives 32 in hex.
    if (b == p.sum) {
      p.frames++;
      printf("frame of %d:", p.length);
      for (int i = 0; i < p.length; i++) printf(" %02x", p.body[i]);
      printf("\n");
    } else {
      p.errors++;
      printf("bad sum %02x want %02x\n", b, p.sum);
    }
    return p.idle;
  }
};

Parser::Parser() : length(0), got(0), sum(0), frames(0), errors(0) {
  idle = new IdleState;
  len = new LengthState;
  body_state = new BodyState;
  check = new CheckState;
  current = idle;
}

void Parser::run(const unsigned char *bytes, int n) {
  for (int i = 0; i < n; i++) {
    // The handler may change the parser's fields, but only this loop replaces current, after
    // printing the old and new names.
    State *next = current->feed(*this, bytes[i]);
    if (next != current) printf("%s -> %s\n", current->name(), next->name());
    current = next;
  }
}

int main() {
  static const unsigned char stream[] = {
    0x00, 0x7E, 0x02, 0x10, 0x20, 0x32, 0x7E, 0x09, 0x7E, 0x01, 0xAA, 0x00, 0x7E, 0x03, 1, 2, 3, 9
  };
  {
    Parser p;
    p.run(stream, sizeof stream);
    State *all[4] = { p.idle, p.len, p.body_state, p.check };
    // Deletes in reverse order of creation while the parser still exists; its own destructor then
    // reports two frames and two errors.
    for (int i = 3; i >= 0; i--) {
      printf("deleting %s kind %d\n", all[i]->name(), all[i]->which());
      delete all[i];
    }
  }
  return 0;
}
