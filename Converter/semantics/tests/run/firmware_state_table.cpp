// A protocol state machine: states as enumerators with user operators,
// a const brace table of transitions with member-function pointers as
// actions, static member counters, and a reset through a reference.
// sdcc cannot build: a class object is returned by value ("Function cannot
// return aggregate")
extern "C" int printf(const char *format, ...);

enum State { kIdle, kHeader, kBody, kDone, kStates };
enum Input { kStart, kByte, kEnd };

class Link;
typedef void (Link::*Act)(int);

struct Transition {
  State from;
  Input on;
  State to;
  Act act;
};

class Link {
  State state;
  int length, sum;
  static const Transition table[5];
public:
  static int frames;
  Link() : state(kIdle), length(0), sum(0) {}
  void begin(int) { length = sum = 0; }
  void take(int b) { ++length; sum += b; }
  void finish(int) { ++frames; printf("frame %d bytes sum %d\n", length, sum); }
  void drop(int b) { printf("dropped %d in %d\n", b, (int)state); }
  bool feed(Input in, int value) {
    for (int i = 0; i < 5; ++i) {
      const Transition &t = table[i];
      if (t.from == state && t.on == in) {
        if (t.act) (this->*t.act)(value);
        state = t.to;
        return true;
      }
    }
    drop(value);
    return false;
  }
  State now() const { return state; }
};

const Transition Link::table[5] = {
  { kIdle, kStart, kHeader, &Link::begin },
  { kHeader, kByte, kBody, &Link::take },
  { kBody, kByte, kBody, &Link::take },
  { kBody, kEnd, kDone, &Link::finish },
  { kDone, kStart, kHeader, 0 },
};
int Link::frames = 0;

void reset(Link &l) { l = Link(); }

int main() {
  Link link;
  const Input script[9] = { kStart, kByte, kByte, kEnd, kByte, kStart, kByte, kEnd, kEnd };
  for (int i = 0; i < 9; ++i) link.feed(script[i], 10 + i);
  printf("state %d frames %d\n", (int)link.now(), Link::frames);
  reset(link);
  printf("state %d\n", (int)link.now());
  return 0;
}
