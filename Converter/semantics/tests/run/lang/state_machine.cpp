// A gate controller as firmware would drive it: a constant transition
// table { state, event, guard, next, action } made with a brace list of
// structs, actions as pointers to member functions of the controller,
// guards as plain function pointers, a state table of entry and exit
// actions, an event queue that the "interrupts" fill and the main loop
// drains, an error state left only by a reset, and a trace of every
// transition, every refused guard and every ignored event.
extern "C" int printf(const char *, ...);

enum State { IDLE, OPENING, OPEN, CLOSING, LOCKED, FAULT, STATE_COUNT };
enum Event { BUTTON, AT_TOP, AT_BOTTOM, TICK, OBSTACLE, LOCK, UNLOCK, OVERLOAD, RESET, EVENT_COUNT };

const char *const stateNames[STATE_COUNT] = {"idle", "opening", "open", "closing", "locked", "fault"};
const char *const eventNames[EVENT_COUNT] = {"button", "at-top", "at-bottom", "tick", "obstacle",
                                             "lock", "unlock", "overload", "reset"};

// Events waiting for the controller: a ring over storage the caller
// gives (firmware places it in the memory it chooses). A full ring drops
// the event and counts it, as an interrupt handler must not wait.
class EventQueue {
public:
  EventQueue(Event *ring, int capacity) : ring_(ring), capacity_(capacity), head_(0), count_(0), dropped_(0) {}
  bool push(Event e) {
    if (count_ == capacity_) {
      ++dropped_;
      printf("  queue full: %s dropped\n", eventNames[e]);
      return false;
    }
    ring_[(head_ + count_) % capacity_] = e;
    ++count_;
    return true;
  }
  bool pop(Event &e) {
    if (count_ == 0) return false;
    e = ring_[head_];
    head_ = (head_ + 1) % capacity_;
    --count_;
    return true;
  }
  int size() const { return count_; }
  int dropped() const { return dropped_; }

private:
  Event *ring_;
  int capacity_;
  int head_;
  int count_;
  int dropped_;
};

// The gate: a motor that drives it up and down, a position between 0
// (closed) and 3 (open), a lock, and counters the trace reads.
class Gate {
public:
  Gate() : state_(IDLE), position_(0), ticks_(0), motor_(0), locked_(false), faults_(0), moves_(0) {}

  State state() const { return state_; }
  int position() const { return position_; }
  int ticks() const { return ticks_; }
  int faults() const { return faults_; }
  bool locked() const { return locked_; }

  // Runs the first row whose state and event match and whose guard passes.
  void dispatch(Event e, int arg);
  void report() const {
    printf("  gate: %s position %d motor %d ticks %d moves %d faults %d%s\n", stateNames[state_], position_, motor_,
           ticks_, moves_, faults_, locked_ ? " locked" : "");
  }

  // Actions of the transitions.
  void startUp(int) {
    motor_ = 1;
    ++moves_;
    printf("  motor up\n");
  }
  void startDown(int) {
    motor_ = -1;
    ++moves_;
    printf("  motor down\n");
  }
  void step(int amount) {
    position_ += motor_ * amount;
    if (position_ < 0) position_ = 0;
    if (position_ > 3) position_ = 3;
    printf("  step to %d\n", position_);
  }
  void countTick(int) { ++ticks_; }
  void engageLock(int key) {
    locked_ = true;
    printf("  lock engaged with key %d\n", key);
  }
  void releaseLock(int) {
    locked_ = false;
    printf("  lock released\n");
  }
  void recordFault(int reason) {
    ++faults_;
    printf("  fault recorded, reason %d\n", reason);
  }
  void clearFault(int) {
    position_ = 0;
    printf("  fault cleared, gate assumed closed\n");
  }

  // Entry and exit actions of the states.
  void none(int) {}
  void stopMotor(int) {
    if (motor_ != 0) printf("  motor stop\n");
    motor_ = 0;
  }
  void resetTicks(int) { ticks_ = 0; }
  void sound(int) { printf("  beep\n"); }
  void lightOn(int) { printf("  warning light on\n"); }
  void lightOff(int) { printf("  warning light off\n"); }

private:
  void enter(State next, int arg);

  State state_;
  int position_;
  int ticks_;
  int motor_;  // 1 up, -1 down, 0 stopped
  bool locked_;
  int faults_;
  int moves_;
};

typedef void (Gate::*Action)(int);
typedef bool (*Guard)(const Gate &, int);

// One row of the transition table.
struct Transition {
  State state;
  Event event;
  Guard guard;
  State next;
  Action action;
  const char *what;  // the action's name for the trace
};

// What a state does when it is entered and left.
struct StateActions {
  Action onEntry;
  Action onExit;
};

// The guards.
bool always(const Gate &, int) { return true; }
bool atTop(const Gate &g, int) { return g.position() >= 3; }
bool atBottom(const Gate &g, int) { return g.position() <= 0; }
bool openLongEnough(const Gate &g, int) { return g.ticks() >= 2; }
bool rightKey(const Gate &, int key) { return key == 42; }
bool tooManyFaults(const Gate &g, int) { return g.faults() >= 2; }

const StateActions stateActions[STATE_COUNT] = {
    {&Gate::stopMotor, &Gate::none},         // idle
    {&Gate::lightOn, &Gate::lightOff},        // opening
    {&Gate::resetTicks, &Gate::none},        // open
    {&Gate::lightOn, &Gate::lightOff},        // closing
    {&Gate::sound, &Gate::sound},             // locked
    {&Gate::stopMotor, &Gate::clearFault},    // fault
};

// Earlier rows win: a guarded row stands before the row that catches the
// rest of the same state and event; "none" is the action of a row that
// only moves.
const Transition transitions[] = {
    {IDLE, BUTTON, always, OPENING, &Gate::startUp, "startUp"},
    {IDLE, LOCK, rightKey, LOCKED, &Gate::engageLock, "engageLock"},
    {OPENING, TICK, atTop, OPEN, &Gate::none, "-"},
    {OPENING, TICK, always, OPENING, &Gate::step, "step"},
    {OPENING, OVERLOAD, always, FAULT, &Gate::recordFault, "recordFault"},
    {OPEN, TICK, openLongEnough, CLOSING, &Gate::startDown, "startDown"},
    {OPEN, TICK, always, OPEN, &Gate::countTick, "countTick"},
    {OPEN, BUTTON, always, CLOSING, &Gate::startDown, "startDown"},
    {CLOSING, TICK, atBottom, IDLE, &Gate::none, "-"},
    {CLOSING, TICK, always, CLOSING, &Gate::step, "step"},
    {CLOSING, OBSTACLE, always, OPENING, &Gate::startUp, "startUp"},
    {CLOSING, OVERLOAD, tooManyFaults, FAULT, &Gate::recordFault, "recordFault"},
    {CLOSING, OVERLOAD, always, OPENING, &Gate::recordFault, "recordFault"},
    {LOCKED, UNLOCK, rightKey, IDLE, &Gate::releaseLock, "releaseLock"},
    {FAULT, RESET, always, IDLE, &Gate::none, "-"},
};
const int transitionCount = sizeof(transitions) / sizeof(transitions[0]);

int transitionsTaken = 0;
int eventsIgnored = 0;

void Gate::enter(State next, int arg) {
  if (next == state_) return;  // a row that stays runs no exit or entry
  Action leave = stateActions[state_].onExit;
  (this->*leave)(arg);
  state_ = next;
  (this->*stateActions[state_].onEntry)(arg);
}

void Gate::dispatch(Event e, int arg) {
  for (int i = 0; i < transitionCount; ++i) {
    const Transition &t = transitions[i];
    if (t.state != state_ || t.event != e) continue;
    Guard passes = t.guard;
    if (!passes(*this, arg)) {
      printf("  row %d refused by its guard\n", i);
      continue;
    }
    printf("[%s] %s --%s--> %s\n", stateNames[state_], eventNames[e], t.what, stateNames[t.next]);
    ++transitionsTaken;
    (this->*t.action)(arg);
    enter(t.next, arg);
    return;
  }
  ++eventsIgnored;
  printf("[%s] %s ignored\n", stateNames[state_], eventNames[e]);
}

// A scripted day of the gate: each row is what the "interrupts" queue
// before the main loop runs once: the argument the events carry, how many
// events, the events.
const int script[][6] = {
    {0, 1, BUTTON},
    {1, 4, TICK, TICK, TICK, TICK},
    {0, 3, TICK, TICK, TICK},
    {1, 2, TICK, OBSTACLE},
    {1, 4, TICK, TICK, TICK, TICK},
    {1, 2, BUTTON, TICK},
    {1, 4, TICK, TICK, TICK, TICK},
    {42, 2, LOCK, LOCK},
    {7, 2, BUTTON, UNLOCK},
    {42, 1, UNLOCK},
    {3, 2, BUTTON, OVERLOAD},
    {0, 2, BUTTON, RESET},
    {1, 4, BUTTON, TICK, TICK, TICK},
    {1, 4, TICK, TICK, TICK, BUTTON},
    {5, 1, OVERLOAD},
    {6, 1, OVERLOAD},
    {1, 4, TICK, TICK, TICK, TICK},
    {1, 4, TICK, TICK, TICK, TICK},
    {9, 4, OVERLOAD, OVERLOAD, OVERLOAD, OVERLOAD},
    {0, 1, RESET},
};
const int scriptLength = sizeof(script) / sizeof(script[0]);

// Runs the queue dry; returns how many events it handled.
int drain(Gate &gate, EventQueue &queue, int arg) {
  int handled = 0;
  Event e;
  while (queue.pop(e)) {
    gate.dispatch(e, arg);
    ++handled;
  }
  return handled;
}

int main() {
  Gate gate;
  Event ring[6];
  EventQueue queue(ring, 6);
  int handled = 0;
  // The queue holds fewer events than one burst may bring: the two
  // bursts of overloads are queued together so that some are dropped.
  for (int b = 0; b < scriptLength; ++b) {
    const int *burst = script[b];
    printf("burst %d:\n", b);
    for (int k = 0; k < burst[1]; ++k) queue.push((Event)burst[2 + k]);
    if (b == scriptLength - 2) {
      for (int k = 0; k < burst[1]; ++k) queue.push((Event)burst[2 + k]);
      printf("  %d queued\n", queue.size());
    }
    handled += drain(gate, queue, burst[0]);
    gate.report();
  }
  printf("handled %d taken %d ignored %d dropped %d\n", handled, transitionsTaken, eventsIgnored, queue.dropped());
  return gate.state() == IDLE && !gate.locked() ? 0 : 1;
}
