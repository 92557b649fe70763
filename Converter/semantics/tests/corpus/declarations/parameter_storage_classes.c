// A parameter may be declared auto or register, never static or extern, in
// a prototype, a definition or a member function.
void keeps(register int a, auto int b);
void one(static int v);           // expect error
void two(extern int v);           // expect error
int three(static int v) { return v; } // expect error
struct S {
  void four(extern int v) {}      // expect error
  void five(register int v) {}
};
