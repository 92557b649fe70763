// A cooperative scheduler as small firmware runs it: tasks of several
// kinds under one base class with a virtual run and a virtual destructor,
// kept on the heap in a list ordered by priority; a tick counter; tasks
// that start and stop other tasks; timers that call back through plain
// function pointers and member-function pointers, kept in an array made
// with new[] that grows; and a message queue of small class objects
// copied by value. Every object is counted, and everything made on the
// heap is deleted before the end.
extern "C" int printf(const char *, ...);

// Live objects of each kind, to show that everything made is deleted.
struct Live {
  static int tasks;
  static int messages;
  static int timers;
  static void show(const char *when) {
    printf("%s: tasks %d messages %d timers %d\n", when, tasks, messages, timers);
  }
};
int Live::tasks = 0;
int Live::messages = 0;
int Live::timers = 0;

// What one task tells another (or the scheduler): a kind, a value and
// the id of its sender. Small enough to pass by value.
class Message {
public:
  enum Kind { NONE, SAMPLE, COMMAND, STOP };

  Message() : kind_(NONE), value_(0), from_(0) { ++Live::messages; }
  Message(Kind kind, int value, int from) : kind_(kind), value_(value), from_(from) {
    ++Live::messages;
  }
  Message(const Message &other) : kind_(other.kind_), value_(other.value_), from_(other.from_) {
    ++Live::messages;
    ++copies;
  }
  ~Message() { --Live::messages; }
  Message &operator=(const Message &other) {
    kind_ = other.kind_;
    value_ = other.value_;
    from_ = other.from_;
    return *this;
  }

  Kind kind() const { return kind_; }
  int value() const { return value_; }
  int from() const { return from_; }

  static int copies;

private:
  Kind kind_;
  int value_;
  int from_;
};
int Message::copies = 0;

// A ring of messages whose storage doubles when it is full.
class MessageQueue {
public:
  MessageQueue() : slots_(new Message[2]), capacity_(2), head_(0), count_(0) {}
  ~MessageQueue() { delete[] slots_; }

  bool empty() const { return count_ == 0; }
  int size() const { return count_; }

  void post(Message message) {
    if (count_ == capacity_) grow();
    slots_[(head_ + count_) % capacity_] = message;
    ++count_;
  }
  Message take() {
    Message first = slots_[head_];
    head_ = (head_ + 1) % capacity_;
    --count_;
    return first;
  }

private:
  void grow() {
    Message *bigger = new Message[capacity_ * 2];
    for (int i = 0; i < count_; ++i) bigger[i] = slots_[(head_ + i) % capacity_];
    delete[] slots_;
    slots_ = bigger;
    capacity_ *= 2;
    head_ = 0;
    printf("  queue grows to %d\n", capacity_);
  }

  Message *slots_;
  int capacity_;
  int head_;
  int count_;
};

class Scheduler;

// One unit of work. The scheduler calls step once a tick, highest
// priority first; a task that is done is deleted after the tick.
class Task {
public:
  Task(const char *name, int priority)
      : next_(0), name_(name), priority_(priority), id_(++lastId), runs_(0), done_(false) {
    ++Live::tasks;
  }
  virtual ~Task() {
    --Live::tasks;
    printf("  delete %s #%d after %d runs\n", name_, id_, runs_);
  }

  virtual void run(Scheduler &scheduler) = 0;
  virtual const char *kind() const { return "task"; }
  virtual void receive(const Message &message) {
    printf("  %s #%d ignores message %d\n", name_, id_, (int)message.kind());
  }

  void step(Scheduler &scheduler) {
    ++runs_;
    run(scheduler);
  }
  void finish() { done_ = true; }
  bool done() const { return done_; }
  const char *name() const { return name_; }
  int priority() const { return priority_; }
  void setPriority(int priority) { priority_ = priority; }
  int id() const { return id_; }
  int runs() const { return runs_; }

  Task *next_;  // the scheduler's list

private:
  const char *name_;
  int priority_;
  int id_;
  int runs_;
  bool done_;
  static int lastId;
};
int Task::lastId = 0;

void describe(const Task &task) {
  printf("  %s #%d: %s, priority %d, %d runs%s\n", task.name(), task.id(), task.kind(),
         task.priority(), task.runs(), task.done() ? ", done" : "");
}

typedef void (*TimerFunction)(Scheduler &scheduler, int argument);
typedef void (Scheduler::*TimerMethod)(int argument);

// A periodic call, either to a function or to a member of the scheduler.
class Timer {
public:
  Timer();
  ~Timer() { --Live::timers; }

  void set(int now, int period, TimerFunction function, TimerMethod method, int argument) {
    due_ = now + period;
    period_ = period;
    function_ = function;
    method_ = method;
    argument_ = argument;
  }
  bool active() const { return period_ > 0; }
  void cancel() { period_ = 0; }
  void fire(Scheduler &scheduler, int now);

private:
  int due_;
  int period_;
  TimerFunction function_;
  TimerMethod method_;
  int argument_;
};

class Scheduler {
public:
  Scheduler() : tasks_(0), timers_(new Timer[1]), timerCount_(0), timerCapacity_(1), ticks_(0),
                running_(true) {}
  ~Scheduler() {
    printf("scheduler ends at tick %d\n", ticks_);
    while (tasks_) {
      Task *task = tasks_;
      tasks_ = task->next_;
      delete task;
    }
    delete[] timers_;
  }

  // Puts the task behind every task of its priority or a higher one.
  Task *add(Task *task) {
    printf("  add %s #%d at priority %d\n", task->name(), task->id(), task->priority());
    Task **link = &tasks_;
    while (*link && (*link)->priority() >= task->priority()) link = &(*link)->next_;
    task->next_ = *link;
    *link = task;
    return task;
  }
  Task *find(int id) const {
    for (Task *task = tasks_; task; task = task->next_)
      if (task->id() == id) return task;
    return 0;
  }
  bool remove(int id) {
    Task *task = find(id);
    if (!task || task->done()) return false;
    task->finish();
    return true;
  }
  void reprioritise(int id, int priority) {
    Task **link = &tasks_;
    while (*link && (*link)->id() != id) link = &(*link)->next_;
    if (!*link) return;
    Task *task = *link;
    *link = task->next_;
    task->setPriority(priority);
    add(task);
  }

  int every(int period, TimerFunction function, int argument) {
    return addTimer(period, function, &Scheduler::idle, argument);
  }
  int every(int period, TimerMethod method, int argument) {
    return addTimer(period, 0, method, argument);
  }
  void cancelTimer(int index) {
    if (index >= 0 && index < timerCount_) timers_[index].cancel();
  }

  void post(const Message &message) { queue_.post(message); }
  bool hasMessage() const { return !queue_.empty(); }
  Message take() { return queue_.take(); }
  void stop() { running_ = false; }
  int ticks() const { return ticks_; }

  // One tick: the due timers, then every task that is not done, then the
  // tasks that finished are unlinked and deleted.
  bool tick() {
    ++ticks_;
    printf("tick %d\n", ticks_);
    for (int i = 0; i < timerCount_; ++i) timers_[i].fire(*this, ticks_);
    for (Task *task = tasks_; task && running_; task = task->next_)
      if (!task->done()) task->step(*this);
    reap();
    return running_;
  }

  void list() const {
    printf("tasks at tick %d:\n", ticks_);
    for (const Task *task = tasks_; task; task = task->next_) describe(*task);
  }

  // Timer targets.
  void report(int tag) {
    int count = 0;
    for (Task *task = tasks_; task; task = task->next_) ++count;
    printf("  report %d: %d tasks, %d messages waiting\n", tag, count, queue_.size());
  }
  void boost(int id) {
    printf("  boost #%d\n", id);
    reprioritise(id, 9);
  }
  void idle(int) {}

private:
  int addTimer(int period, TimerFunction function, TimerMethod method, int argument) {
    if (timerCount_ == timerCapacity_) {
      Timer *bigger = new Timer[timerCapacity_ * 2];
      for (int i = 0; i < timerCount_; ++i) bigger[i] = timers_[i];
      delete[] timers_;
      timers_ = bigger;
      timerCapacity_ *= 2;
    }
    timers_[timerCount_].set(ticks_, period, function, method, argument);
    return timerCount_++;
  }
  void reap() {
    Task **link = &tasks_;
    while (*link) {
      Task *task = *link;
      if (task->done()) {
        *link = task->next_;
        delete task;
      } else {
        link = &task->next_;
      }
    }
  }

  Task *tasks_;
  Timer *timers_;
  int timerCount_;
  int timerCapacity_;
  int ticks_;
  bool running_;
  MessageQueue queue_;
};

Timer::Timer() : due_(0), period_(0), function_(0), method_(&Scheduler::idle), argument_(0) {
  ++Live::timers;
}

void Timer::fire(Scheduler &scheduler, int now) {
  if (!active() || now < due_) return;
  due_ += period_;
  if (function_)
    function_(scheduler, argument_);
  else
    (scheduler.*method_)(argument_);
}

// Counts its runs and finishes after the last one.
class CounterTask : public Task {
public:
  CounterTask(const char *name, int priority, int limit) : Task(name, priority), limit_(limit) {}
  void run(Scheduler &) {
    printf("  %s #%d counts %d of %d\n", name(), id(), runs(), limit_);
    if (runs() == limit_) finish();
  }
  const char *kind() const { return "counter"; }

private:
  int limit_;
};

// Switches an output between two states through a member-function
// pointer to the state it is in.
class BlinkTask : public Task {
public:
  BlinkTask(int priority, int period) : Task("blink", priority), period_(period), wait_(0),
                                        state_(&BlinkTask::on), toggles_(0) {}
  ~BlinkTask() { printf("  blink toggled %d times\n", toggles_); }
  void run(Scheduler &) {
    if (++wait_ < period_) return;
    wait_ = 0;
    (this->*state_)();
    ++toggles_;
  }
  const char *kind() const { return "blinker"; }

private:
  void on() {
    printf("  led on\n");
    state_ = &BlinkTask::off;
  }
  void off() {
    printf("  led off\n");
    state_ = &BlinkTask::on;
  }

  int period_;
  int wait_;
  void (BlinkTask::*state_)();
  int toggles_;
};

// Posts a sample each run from a small pseudo-random sequence.
class ProducerTask : public Task {
public:
  ProducerTask(int priority, int seed) : Task("producer", priority), seed_(seed) {}
  void run(Scheduler &scheduler) {
    seed_ = (seed_ * 13 + 7) % 251;
    Message sample(Message::SAMPLE, seed_, id());
    printf("  producer posts %d\n", seed_);
    scheduler.post(sample);
  }

private:
  int seed_;
};

// Every third tick takes the waiting messages: sums the samples, stops
// the task a command names, and ends the scheduler on a stop.
class ConsumerTask : public Task {
public:
  ConsumerTask(int priority) : Task("consumer", priority), sum_(0), samples_(0) {}
  ~ConsumerTask() { printf("  consumer summed %d samples to %d\n", samples_, sum_); }
  void run(Scheduler &scheduler) {
    if (scheduler.ticks() % 3 != 0) return;
    while (scheduler.hasMessage()) {
      Message message = scheduler.take();
      handle(scheduler, message);
    }
  }
  void receive(const Message &message) {
    printf("  consumer hears %d from #%d\n", message.value(), message.from());
  }
  const char *kind() const { return "consumer"; }

private:
  void handle(Scheduler &scheduler, const Message &message) {
    switch (message.kind()) {
    case Message::SAMPLE:
      sum_ += message.value();
      ++samples_;
      break;
    case Message::COMMAND:
      printf("  consumer stops #%d: %s\n", message.value(),
             scheduler.remove(message.value()) ? "stopped" : "not running");
      break;
    case Message::STOP:
      printf("  consumer stops the scheduler\n");
      scheduler.stop();
      break;
    default:
      receive(message);
    }
  }

  int sum_;
  int samples_;
};

// Starts workers at set ticks and asks for them to be stopped later.
class SpawnerTask : public Task {
public:
  SpawnerTask(int priority) : Task("spawner", priority), spawned_(0), lastWorker_(0) {}
  void run(Scheduler &scheduler) {
    int now = scheduler.ticks();
    if (now % 4 == 1 && spawned_ < 3) {
      ++spawned_;
      Task *worker = scheduler.add(new CounterTask("worker", spawned_, 2 + spawned_ * 2));
      lastWorker_ = worker->id();
    }
    if (now == 2) scheduler.post(Message(Message::NONE, 42, id()));
    if (now == 7) scheduler.post(Message(Message::COMMAND, lastWorker_, id()));
    if (spawned_ == 3 && now > 12) finish();
  }

private:
  int spawned_;
  int lastWorker_;
};

// Runs once, then finishes; keeps the base's kind and receive.
class OneShotTask : public Task {
public:
  OneShotTask(const char *name) : Task(name, 0) {}
  void run(Scheduler &scheduler) {
    printf("  %s runs once at tick %d\n", name(), scheduler.ticks());
    receive(Message(Message::NONE, 0, id()));
    finish();
  }
};

void heartbeat(Scheduler &scheduler, int beats) {
  printf("  heartbeat %d at tick %d\n", beats, scheduler.ticks());
}

void requestStop(Scheduler &scheduler, int from) { scheduler.post(Message(Message::STOP, 0, from)); }

int main() {
  Live::show("start");
  {
    Scheduler scheduler;
    scheduler.add(new CounterTask("count", 2, 3));
    Task *blink = scheduler.add(new BlinkTask(1, 2));
    scheduler.add(new ProducerTask(5, 17));
    scheduler.add(new ConsumerTask(4));
    Task *spawner = scheduler.add(new SpawnerTask(3));
    scheduler.add(new OneShotTask("init"));
    scheduler.list();

    scheduler.every(3, heartbeat, 1);
    scheduler.every(5, &Scheduler::report, 5);
    int boostTimer = scheduler.every(6, &Scheduler::boost, blink->id());
    scheduler.every(18, requestStop, 0);
    printf("spawner is #%d\n", spawner->id());

    while (scheduler.tick()) {
      if (scheduler.ticks() == 6) scheduler.cancelTimer(boostTimer);
      if (scheduler.ticks() == 10) scheduler.list();
      if (scheduler.ticks() == 12) scheduler.remove(blink->id());
    }
    scheduler.list();
    Live::show("before the end");
  }
  Live::show("end");
  printf("messages copied %d times\n", Message::copies);
  return Live::tasks + Live::messages + Live::timers;
}
