// A parameter or a for-init variable named like a type hides the type only
// in its own function or loop: the type serves again after them, in a
// prototype's clause, a definition, a member's definition and a loop.
extern "C" int printf(const char *, ...);
typedef int Count;
typedef unsigned char Byte;
struct Meter { typedef int Step; int add(int Step); int total; };
int scaled(int Count);
int scaled(int Count) { return Count * 3; }
int first(Byte b, int Byte) { return b + Byte; }
int Meter::add(int Step) { total += Step; return total; }
Count after() { Count c = 4; return c; }
int loops() {
  int sum = 0;
  for (int Count = 0; Count < 3; ++Count) sum += Count;
  Count kept = 10;
  for (Byte Byte = 1; Byte < 3; ++Byte) sum += Byte;
  Byte least = 2;
  return sum + kept + least;
}
int main() {
  Meter m;
  m.total = 0;
  Meter::Step s = 5;
  printf("%d %d %d\n", scaled(2), first(1, 2), m.add(s));
  printf("%d %d\n", after(), loops());
  return 0;
}
