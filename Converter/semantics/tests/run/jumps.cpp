// Jumps out of blocks end the objects of the blocks they leave: a goto
// forward out of two blocks, a goto back to the start of a loop made by
// hand, and a goto that stays in its block.
extern "C" int printf(const char *, ...);
struct Obj {
  int id;
  Obj(int v) : id(v) { printf("make %d\n", id); }
  ~Obj() { printf("end %d\n", id); }
};
int main() {
  Obj outer(1);
  int round = 0;
again:
  {
    Obj inside(10 + round);
    {
      Obj deeper(20 + round);
      round++;
      if (round < 3) goto again;
      if (round == 3) goto out;
    }
    printf("not reached\n");
  }
out:
  {
    Obj last(30);
    if (round == 3) goto done;
    printf("not reached\n");
done:
    printf("done\n");
  }
  return 0;
}
