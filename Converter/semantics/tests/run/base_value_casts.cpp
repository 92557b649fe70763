// Snapshots of a timer's port settings taken by casts to base class values:
// `(const Port)timer`, `(Port)timer` and `Port(timer)` each make a new Port
// by its copy constructor from the timer's base part, two levels down too;
// a cast of a Port to Port copies it as well. The copy is a value of its
// own: changing it leaves the timer alone. A line class with a virtual
// function and no copy constructor of its own is copied by the one it
// gets: the copy is a Line, whose virtual call is Line's.
// sdcc cannot build: class objects are passed and returned by value ("Function cannot return aggregate")
extern "C" int printf(const char *, ...);

int made = 0;
int ended = 0;

class Port {
 public:
  int mode;
  Port(int m) : mode(m) { ++made; }
  Port(const Port &other) : mode(other.mode + 100) { ++made; }
  ~Port() { ++ended; }
  int read() const { return mode; }
  int bump() { return ++mode; }
};

class Timer : public Port {
 public:
  int reload;
  Timer(int m, int r) : Port(m), reload(r) {}
  int read() const { return mode * 10 + reload; }
};

class WatchTimer : public Timer {
 public:
  int window;
  WatchTimer() : Timer(3, 4), window(5) {}
};

int describe(const Port &p) { return p.read(); }

class Line {
 public:
  int pin;
  Line() : pin(1) {}
  virtual int kind() const { return 10; }
};

class InputLine : public Line {
 public:
  int pull;
  InputLine() : pull(1) { pin = 6; }
  int kind() const { return 20 + pull; }
};

int main() {
  Timer timer(2, 7);
  WatchTimer watch;
  printf("timer %d, as a port value %d %d %d\n", timer.read(), ((const Port)timer).read(), ((Port)timer).read(),
         Port(timer).read());
  printf("watch %d %d\n", ((Port)watch).read(), describe((Port)watch));
  printf("copy bumped %d, timer %d\n", ((Port)timer).bump(), timer.mode);
  Port plain(9);
  printf("port %d %d\n", ((Port)plain).read(), Port(plain).read());
  Port kept = (Port)timer;
  printf("kept %d\n", kept.read());
  InputLine input;
  printf("line %d, as a line value %d/%d %d/%d\n", input.kind(), ((Line)input).kind(), ((const Line)input).pin,
         Line(input).kind(), Line(input).pin);
  printf("made %d ended %d\n", made, ended);
  return 0;
}
