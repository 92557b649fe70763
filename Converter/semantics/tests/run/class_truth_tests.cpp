// A class object whose conversion function gives a pointer is tested as a
// condition through that pointer: in if, while, for and do conditions, the
// condition of ?:, the operand of ! and the operands of && and ||, as an
// object, a const object and a reference, and as a temporary made in the
// condition. A class with a conversion to bool or to an integer as well
// is tested through that one.
// sdcc cannot build: class objects returned by value ("Function cannot
// return aggregate")
extern "C" int printf(const char *, ...);

struct Node {
  int v;
};

class Text {
 public:
  Text(const char *t) : text(t) {}
  operator const char *() const { return text; }

 private:
  const char *text;
};

class Link {
 public:
  Link(Node *n) : node(n) {}
  operator Node *() { return node; }

 private:
  Node *node;
};

class Flag {
 public:
  Flag(int on) : on(on) {}
  operator bool() const { return on != 0; }
  operator const char *() const {
    if (on) return "on";
    return 0;
  }

 private:
  int on;
};

// Both conversions reach bool: the integer is tested, not the pointer.
class Count {
 public:
  Count(int n, Node *at) : n(n), at(at) {}
  operator int() const { return n; }
  operator Node *() const { return at; }

 private:
  int n;
  Node *at;
};

Text make(const char *t) { return Text(t); }

int main() {
  Node node = {5};
  Text h("x");
  Text z(0);
  const Text &r = h;
  const Text c(0);
  Link l(&node), none(0);
  Flag f(1), g(0);
  int n = 1;
  printf("?: %d %d %d %d\n", h ? 1 : 0, z ? 1 : 0, r ? 1 : 0, c ? 1 : 0);
  printf("! %d %d %d %d\n", !h, !z, !r, !c);
  printf("&& || %d %d %d %d %d\n", h && n, z || n, n && z, n && r, z || c);
  printf("temporaries %d %d %d\n", n && make("y"), n && make(0), make(0) ? 1 : 2);
  printf("links %d %d %d\n", l ? 1 : 0, none ? 1 : 0, !none);
  printf("flags %d %d %d\n", f ? 1 : 0, g ? 1 : 0, !g);
  Count empty(0, &node), some(2, 0);
  if (empty)
    printf("count: pointer\n");
  else
    printf("count: integer\n");
  printf("counts %d %d\n", empty ? 1 : 0, some ? 1 : 0);
  if (h) printf("if object\n");
  if (make("t")) printf("if temporary\n");
  if (c)
    printf("if const: set\n");
  else
    printf("if const: null\n");
  if (r && !z) printf("if reference\n");
  int loops = 0;
  Link walk(&node);
  while (walk) {
    loops = loops + ((Node *)walk)->v;
    walk = Link(0);
  }
  for (Text t("a"); t; t = Text(0)) loops = loops + 10;
  do {
    loops = loops + 100;
  } while (z);
  printf("loops %d\n", loops);
  return 0;
}
