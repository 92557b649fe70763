// A class with a const member, also an array of const elements or a const
// member of class type, held in a member or inherited through a base, and
// a union with a const member, is copied member by member: copies, values
// passed and returned, and arrays of them take no message. A class that
// declares its own assignment is assigned through it, and a reference
// member reached through a const object still refers to a modifiable
// object.
struct Pin { const int port; Pin(int p) : port(p) { } };
struct Level { int v; Level() : v(0) { } };
struct Steps { const Level steps[2]; int used; };
struct Table { const int limits[2]; };
struct Part { int v; Part(int x) : v(x) { } void clear() { v = 0; } };
struct Fixed { const Part part; Fixed(int x) : part(x) { } };
struct Holder { Pin pin; int n; Holder(int p) : pin(p), n(0) { } };
struct Derived : Pin { Derived(int p) : Pin(p) { } };
struct Own { const int id; int count; Own(int i) : id(i), count(0) { }
  Own &operator=(const Own &o) { count = o.count; return *this; } };
struct Out { int &latch; Out(int &l) : latch(l) { }
  void set() const { latch |= 1; }
  void bump(const Out &o) const { ++o.latch; } };
struct Watch { Part &part; Watch(Part &p) : part(p) { }
  void reset() const { part.v = 0; part.clear(); } };
union Word { const int c; char b; };

void byValue(Pin p, Steps s, Fixed f, Word w) { }
Pin made(Pin &p) { return p; }

void uses(Pin &a, Steps &s, Table &t, Fixed &f, Holder &h, Derived &d, Own &o, Word &w, const Out &out) {
  Pin copy(a);
  Pin other = copy;
  Pin row[2] = { a, Pin(3) };
  Pin again(row[1]);
  Steps s2(s);
  Table t2 = t;
  Fixed f2(f);
  Holder h2(h);
  Derived d2(d);
  Own o2(o);
  Word w2(w);
  byValue(a, s, f, w);
  byValue(made(a), s2, f2, w2);
  o2 = o;
  out.latch = 2;
  Out o3(out);
  o3.bump(out);
}
