// A class declared inside another, at any depth, is its member: its
// member functions and initializers reach the enclosing class's private
// and protected members, as a local class of a member function does. The
// enclosing class reaches only the nested class's public members, and so
// does every other class.
class Outer {
  int secret;
  static int count;
protected:
  int guarded;
public:
  int shown;
  class Inner {
    int own;
  public:
    class Deeper { public: int dig(const Outer &o) { return o.secret + Outer::count; } };
    int peek(const Outer &o) { return o.secret + o.guarded + o.shown; }
    int total() { return count; }
  };
  int look(const Inner &i) { return i.own; }         // expect T202
  int local() {
    struct Helper { static int read(const Outer &o) { return o.secret; } };
    return Helper::read(*this);
  }
};
class Stranger {
public:
  int pry(const Outer &o) { return o.secret; }       // expect T202
};
