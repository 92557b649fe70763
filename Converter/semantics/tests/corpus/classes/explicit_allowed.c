// Explicit constructors where the initialisation is direct: a declaration
// with parentheses (one and two arguments, a local static, an object of
// the file), the default constructor of an object and of an array, a
// mem-initializer, a base initializer, new with and without arguments, an
// array new, the functional notation, a cast and a copy of an explicitly
// made object.
class One {
public:
  int v;
  explicit One(int x) : v(x) {}
  explicit One(int x, int y) : v(x + y) {}
};
class Zero {
public:
  int v;
  explicit Zero() : v(7) {}
};
class Member {
public:
  One one;
  Member(int x) : one(x) {}
};
class Derived : public One {
public:
  Derived(int x) : One(x) {}
};
One fileObject(3);
Zero fileZero;
int direct() {
  static One kept(4);
  One local(1);
  One pair(1, 2);
  Zero zero;
  Zero zeros[2];
  Member member(5);
  Derived derived(6);
  One* single = new One(15);
  One* twice = new One(1, 2);
  Zero* made = new Zero;
  Zero* row = new Zero[3];
  One functional = One(2);
  One cast = (One)3;
  One copied = local;
  int sum = kept.v + local.v + pair.v + zero.v + zeros[1].v + member.one.v + derived.v + single->v + twice->v +
            made->v + row[2].v + functional.v + cast.v + copied.v + fileObject.v + fileZero.v;
  delete single;
  delete twice;
  delete made;
  delete [] row;
  return sum;
}
