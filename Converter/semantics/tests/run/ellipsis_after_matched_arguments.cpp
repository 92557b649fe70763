// An argument that a parameter takes ranks above one that an ellipsis
// takes: note(int, ...) is chosen before note(...) for an int, also with as
// many arguments as it has parameters with its object, and put(long, ...)
// before put(...) for a char, whatever follows.
extern "C" int printf(const char *, ...);

struct Base { int b; };
struct Derived : Base { };

struct Log {
  int note(int level, ...) { return level; }
  int note(...) { return -1; }
  int put(long value, ...) { return (int)value + 100; }
  int put(...) { return -2; }
  int kind(Base *, ...) { return 3; }
  int kind(...) { return -3; }
  int only(int level, ...) { return level * 10; }
};

int main() {
  Log log;
  Derived d;
  char c = 'a';
  printf("%d %d %d\n", log.note(4), log.note(5, 6, 7), log.note());
  printf("%d %d %d %d\n", log.put(c), log.put(c, "x"), log.kind(&d, 1), log.only(2, 3));
  return 0;
}
