// Member declarations: no extern members, no virtual static functions, no
// default arguments on operators, no value returned from a constructor, no
// member function declared and then defined in one class body.
class Misc {
  int m;
public:
  extern int e;   // expect T212
  virtual static int both();   // expect T249
  int operator+(int a = 1);   // expect T226
  Misc() { return 1; }   // expect T271
  ~Misc() { return; }
};
void local() {
  class Inner { public: static int count; };   // expect T322
}
class Twice { int m; public: void f(); void f() { } };   // expect T206
