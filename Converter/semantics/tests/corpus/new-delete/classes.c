// The lowered trees of new and delete for class objects.
class C {
 public:
  C();
  C(int a, int b);
  ~C();
  int x;
};
class Base {
 public:
  virtual ~Base();
};
class Derived : public Base {
 public:
  ~Derived();
};
void f(int k) {
  C *one = new C;
  C *pair = new C(1, 2);
  C *many = new C[k];
  Base *shape = new Derived;
  delete one;
  delete [] many;
  delete shape;
  delete pair;
}
