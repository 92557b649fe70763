// A typedef of a nested class, named by a qualified name (also from the
// file scope), qualifies names as the class does: a static member defined
// and read through it, its constructor defined through it, a member
// pointer, a destructor called by the qualified name, a base.
extern "C" int printf(const char *, ...);
struct Outer {
  struct Inner {
    int k;
    static int made;
    Inner(int v);
    ~Inner() { printf("end %d\n", k); }
  };
};
typedef Outer::Inner In;
typedef ::Outer::Inner Top;
int In::made = 0;
Top::Inner(int v) : k(v) { ++made; }
struct Derived : public In { Derived() : In(7) {} };
int main() {
  union { long align; char bytes[sizeof(In)]; } raw;
  In *p = (In *)raw.bytes;
  p->k = 1;
  p->In::~In();
  int In::*field = &Top::k;
  Derived d;
  printf("%d %d %d\n", d.*field, In::made, Top::made);
  return 0;
}
