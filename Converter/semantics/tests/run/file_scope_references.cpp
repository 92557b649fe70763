// References at file scope bound to objects: a variable, an array
// element, a class object and its member, a reference to const. Each holds
// the object's address, so its uses read and write the object itself.
extern "C" int printf(const char *, ...);
struct Counter {
  int n;
  Counter() : n(4) {}
};
int level = 3;
int table[3] = { 1, 2, 3 };
Counter counter;
int &levelRef = level;
int &cell = table[1];
Counter &shared = counter;
int &count = counter.n;
const int &fixedRef = level;
int main() {
  levelRef += 10;
  cell = 20;
  shared.n++;
  count *= 2;
  printf("%d %d %d %d %d\n", level, table[1], counter.n, fixedRef, &count == &counter.n);
  return 0;
}
