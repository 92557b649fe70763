// Global objects constructed before main and destroyed after it in
// reverse order, and local static objects constructed the first time
// their declaration is reached and destroyed only when they were; one
// lives in a function that is never called. Statics are defined in the
// order they are constructed (see README).
extern "C" int printf(const char *, ...);
struct Obj {
  int id;
  Obj(int v) : id(v) { printf("make %d\n", id); }
  ~Obj() { printf("end %d\n", id); }
};
Obj first(1);
Obj second(2);
Obj copied(5);
int counter() {
  static Obj once(3);
  static int calls = 0;
  return ++calls;
}
void never() { static Obj unused(4); }
int main() {
  printf("main\n");
  int a = counter();
  int b = counter();
  printf("calls %d %d\n", a, b);
  if (a == 0) never();
  return 0;
}
