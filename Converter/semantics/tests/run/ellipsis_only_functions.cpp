// Functions that take only an ellipsis, called with none to several
// arguments: directly, as a static member, through pointers and a typedef.
extern "C" int printf(const char *, ...);

int count(...) { return 7; }
int twice(...);
int twice(...) { return 14; }

class Log {
public:
  static int notes(...) { return 3; }
  Log(...) : made(1) {}
  int note(...) { return made + 10; }
  int made;
};

typedef int (*Any)(...);

int main() {
  Any any = count;
  int (*direct)(...) = &twice;
  Log log(1, 2);
  Log none;
  printf("%d %d %d\n", count(), count(1), count(1, 2.5, "x"));
  printf("%d %d\n", twice(), twice('a', 2L));
  printf("%d %d\n", Log::notes(), log.notes(4, 5, 6));
  printf("%d %d %d\n", any(), any(9), direct(1, 2));
  printf("%d %d\n", log.note(), none.note(1));
  return 0;
}
