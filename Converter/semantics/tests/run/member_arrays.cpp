// A channel bank: a class with an array member of a class with a
// constructor and destructor, built from a constructor initializer list;
// arrays of such classes at file scope and as a local static, each
// element numbered by a default argument that calls a function.
extern "C" int printf(const char *, ...);

static int nextId = 1;
static int takeId() { return nextId++; }

class Channel {
 public:
  Channel(int n = takeId()) : id(n), level(0) { printf("Channel(%d)\n", id); }
  Channel(const Channel &o) : id(o.id + 100), level(o.level) { printf("Channel copy %d\n", id); }
  ~Channel() { printf("~Channel(%d) level %d\n", id, level); }
  Channel &operator=(const Channel &o) { printf("Channel %d = %d\n", id, o.id); level = o.level; return *this; }
  void set(int v) { level = v; }
  int id;
  int level;
};

class Bank {
 public:
  Bank(int base) : tag(base), first(base) { printf("Bank(%d)\n", tag); }
  ~Bank() { printf("~Bank(%d)\n", tag); }
  int total() const {
    int t = first.level;
    for (int i = 0; i < 3; i++) t += ch[i].level;
    return t;
  }
  int tag;
  Channel first;
  Channel ch[3];
};

Channel globals[2];
Bank mainBank(10);

static Channel &scratch(int i) {
  static Channel pool[3];
  printf("scratch %d\n", i);
  return pool[i];
}

int main() {
  printf("main\n");
  mainBank.ch[1].set(5);
  mainBank.first.set(2);
  printf("total %d\n", mainBank.total());
  scratch(0).set(3);
  scratch(2).set(4);
  {
    Bank local(20);
    local.ch[0] = globals[1];
    local.ch[2].set(globals[0].id);
    printf("local total %d\n", local.total());
  }
  printf("end main\n");
  return 0;
}
