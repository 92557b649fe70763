// Objects of a class declared volatile (a register block a handler also
// writes): their constructors and destructors run on them as on plain
// objects, at file scope, as locals, as a class's member and from new;
// their members are read and written through the volatile object.
extern "C" int printf(const char *, ...);
struct Block {
  int level;
  Block() : level(1) { printf("made %d\n", level); }
  Block(int v) : level(v) { printf("made %d\n", level); }
  ~Block() { printf("ended %d\n", level); }
};
struct Holder {
  Block block;
};
volatile Block shared(7);
int main() {
  volatile Block local;
  const volatile Block fixed(3);
  local.level = local.level + shared.level;
  volatile Block *made = new volatile Block(5);
  made->level++;
  printf("%d %d %d\n", local.level, fixed.level, made->level);
  delete made;
  Holder h;
  return h.block.level - 1;
}
