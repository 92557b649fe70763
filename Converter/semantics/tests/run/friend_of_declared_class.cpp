// A class declared first and then named as a friend by another class is
// the same class: its members reach the other's private parts. Also a
// friend named in a nested class, and a local class naming an earlier
// local class.
extern "C" int printf(const char *, ...);

class Queue;

class Node {
  friend class Queue;
  explicit Node(int v) : value(v), next(0) {}
  int value;
  Node *next;
};

class Queue {
public:
  Queue() : head(0), tail(0) {}
  ~Queue() {
    while (head) {
      Node *n = head;
      head = head->next;
      delete n;
    }
  }
  void push(int v) {
    Node *n = new Node(v);
    if (tail) tail->next = n; else head = n;
    tail = n;
  }
  int sum() const {
    int s = 0;
    for (Node *n = head; n; n = n->next) s += n->value;
    return s;
  }
private:
  Node *head;
  Node *tail;
};

struct Inspector;

struct Outer {
  class Secret {
    friend struct Inspector;
    int number;
  public:
    Secret() : number(42) {}
  };
  Secret secret;
};

struct Inspector {
  static int peek(const Outer &o) { return o.secret.number; }
};

int local() {
  struct Key;
  class Lock {
    friend struct Key;
    int pins;
  public:
    Lock() : pins(5) {}
  };
  struct Key {
    static int turn(const Lock &l) { return l.pins * 2; }
  };
  Lock l;
  return Key::turn(l);
}

int main() {
  Queue q;
  q.push(1);
  q.push(2);
  q.push(39);
  printf("sum %d\n", q.sum());
  Outer o;
  printf("peek %d\n", Inspector::peek(o));
  printf("local %d\n", local());
  return 0;
}
