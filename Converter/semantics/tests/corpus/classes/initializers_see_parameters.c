// A constructor's initializers see its parameters (the run program
// initializers_see_parameters.cpp shows the values): a parameter named
// like the base class hides the base there, so that an initializer of
// that name initialises nothing (386), out of the class and in it.
struct Base {
  int b;
  Base(int x) : b(x) {}
};
struct Hidden : Base {
  int m;
  Hidden(int Base);
};
Hidden::Hidden(int Base) : Base(Base), m(Base + 1) {}   // expect T386
struct HiddenIn : Base {
  HiddenIn(int Base) : Base(Base * 2) {}   // expect T386
};
struct Named : Base {
  Named(int b) : Base(b) {}
};
