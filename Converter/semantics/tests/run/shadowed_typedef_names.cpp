// Typedef names of a sampling loop shadowed by later local declarations:
// before the local object of the typedef's name is declared its block
// uses the typedef (a declaration, a sizeof, a function-pointer type, an
// array type), after it the local object; a local typedef shadows an
// outer variable from its declaration on. Every use reads what C++ names.
extern "C" int printf(const char *, ...);

typedef int Level;
typedef long Wide;
typedef int (*Handler)(int);
typedef unsigned char Frame[4];

int twice(int v) { return 2 * v; }

int main() {
  Level total = 1;
  {
    Level before = 2;
    total += before;
    int Level = 5;
    total += Level;
  }
  {
    total += 10;
    Level after = 3;
    char Level = 'L';
    printf("after %d %c\n", after, Level);
  }
  {
    total += (int)sizeof(Wide);
    int Wide = 3;
    total += Wide;
  }
  {
    Handler h = twice;
    total += h(3);
    int Handler = 5;
    total += Handler;
  }
  {
    Frame f = {1, 2, 3, 4};
    total += f[3];
    int Frame = 7;
    total += Frame;
  }
  int Step = 4;
  {
    total += Step;
    typedef unsigned char Step;
    Step s = 200;
    total += s + (int)sizeof(Step);
  }
  printf("total %d\n", total);
  return 0;
}
