// An event queue of member-function pointers bound to objects, handlers in
// a small class hierarchy, a queue class with copy and assignment, and
// events dispatched until the queue is empty.
// sdcc cannot build: a member-function pointer, a structure in C, is passed
// by value ("SDCC cannot pass structure ... as function argument")
extern "C" int printf(const char *format, ...);

class Handler {
public:
  int id;
  Handler(int i) : id(i) {}
  virtual ~Handler() {}
  virtual void onTick(int n) { printf("h%d tick %d\n", id, n); }
  void onStop(int n) { printf("h%d stop %d\n", id, n); }
};

class Blinker : public Handler {
  bool on;
public:
  Blinker(int i) : Handler(i), on(false) {}
  void onTick(int n) { on = !on; printf("b%d %s %d\n", id, on ? "on" : "off", n); }
};

typedef void (Handler::*Action)(int);

struct Event {
  Handler *target;
  Action action;
  int arg;
};

class Queue {
  Event items[6];
  int count;
public:
  Queue() : count(0) {}
  Queue(const Queue &o) : count(o.count) {
    for (int i = 0; i < count; ++i) items[i] = o.items[i];
    printf("queue copied %d\n", count);
  }
  Queue &operator=(const Queue &o) {
    if (this != &o) {
      count = o.count;
      for (int i = 0; i < count; ++i) items[i] = o.items[i];
    }
    return *this;
  }
  bool post(Handler *h, Action a, int arg) {
    if (count == 6) return false;
    Event e = { h, a, arg };
    items[count++] = e;
    return true;
  }
  bool dispatch() {
    if (count == 0) return false;
    Event e = items[0];
    for (int i = 1; i < count; ++i) items[i - 1] = items[i];
    --count;
    (e.target->*e.action)(e.arg);
    return true;
  }
  int size() const { return count; }
};

int main() {
  Handler h(1);
  Blinker b(2);
  Queue q;
  Action tick = &Handler::onTick;
  for (int i = 0; i < 4; ++i) q.post(i % 2 ? &b : &h, tick, i);
  q.post(&b, &Handler::onStop, 9);
  q.post(&h, &Handler::onStop, 8);
  printf("full %d\n", q.post(&h, tick, 7) ? 0 : 1);
  Queue saved(q);
  while (q.dispatch()) {}
  q = saved;
  q.dispatch();
  printf("left %d %d\n", q.size(), saved.size());
  return 0;
}
