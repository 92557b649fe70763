// Members defined outside their class through a typedef of it: a static
// member, a member function, the constructor and the destructor, a nested
// class's static member, and a typedef of the typedef.
extern "C" int printf(const char *, ...);
class Outer {
public:
  static int count;
  int m;
  Outer(int v);
  ~Outer();
  int get() const;
  class Inner { public: static int k; };
};
typedef Outer Alias;
typedef Alias Again;
int Alias::count = 3;
int Again::Inner::k = 6;
Alias::Outer(int v) : m(v) { ++count; }
Again::~Outer() { printf("end %d\n", m); }
int Alias::get() const { return m + count; }
int main() {
  Outer a(1);
  {
    Alias b(2);
    printf("%d %d %d\n", b.get(), Alias::count, Outer::Inner::k);
  }
  return a.get();
}
