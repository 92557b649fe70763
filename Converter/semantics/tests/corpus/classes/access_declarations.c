// ec++ only: g++ lets an access declaration widen a protected member.
// Access declarations restore the access a member had in its base; they
// cannot grant or reduce it, and they name members of a base.
class Base {
public:
  int open;
  int shown();
protected:
  int guarded;
private:
  int hidden;
};
class Other { public: int o; };
class Derived : private Base {
public:
  Base::open;
  Base::shown;
  Base::guarded;   // expect T223
protected:
  Other::o;   // expect T225
private:
  Base::open;   // expect T224
};
