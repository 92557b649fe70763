// Explicit constructors used where the initialisation is direct: a
// declaration with parentheses, a local static, objects of the file, a
// default-constructed object and array, a mem-initializer, a base
// initializer, new and array new, the functional notation and a cast; each
// constructor and destructor prints what it makes and ends.
// sdcc cannot build: the functional notation's object is returned by value
extern "C" int printf(const char *, ...);
struct Value {
  int v;
  explicit Value(int x) : v(x) { printf("value %d\n", v); }
  explicit Value(int x, int y) : v(x * 10 + y) { printf("pair %d\n", v); }
  Value(const Value& other) : v(other.v + 1000) { printf("copy %d\n", v); }
  ~Value() { printf("end %d\n", v); }
};
struct Counter {
  int n;
  explicit Counter() : n(7) { printf("counter %d\n", n); }
  ~Counter() { printf("end counter %d\n", n); }
};
struct Holder {
  Value held;
  Counter counted;
  explicit Holder(int x) : held(x), counted() { printf("holder %d\n", held.v); }
  ~Holder() { printf("end holder\n"); }
};
struct Derived : Value {
  explicit Derived(int x) : Value(x, 2) { printf("derived %d\n", v); }
  ~Derived() { printf("end derived\n"); }
};
Value first(1);
Counter second;
int fromStatic(int x) {
  static Value kept(x);
  return kept.v;
}
int sumOf(const Value& a, const Value& b) { return a.v + b.v; }
int main() {
  Value a(2);
  Value b(3, 4);
  Counter c;
  Counter row[2];
  Holder h(5);
  Derived d(6);
  printf("static %d\n", fromStatic(8));
  printf("static %d\n", fromStatic(9));
  Value* p = new Value(15);
  Value* q = new Value(1, 6);
  Counter* r = new Counter;
  Counter* s = new Counter[3];
  printf("heap %d %d %d %d\n", p->v, q->v, r->n, s[2].n);
  delete p;
  delete q;
  delete r;
  delete [] s;
  Value made = (Value)30;
  printf("sum %d\n", sumOf(Value(20), made));
  Value e = Value(40);
  printf("locals %d %d %d %d %d %d\n", a.v, b.v, c.n + row[1].n, h.held.v, d.v, e.v);
  return first.v + second.n - 8;
}
