// The table pointer: a class whose base has no virtual functions but which
// declares one holds "_base_struct" first and "_vfptr" second; one below it
// shares "_base_struct._vfptr"; generated destructors store it first too.
class Plain { int p; public: Plain(); };
class First : public Plain { int f; public: First(); virtual int g(); };
class Below : public First { int b; public: Below(); int g(); };
First::First() : f(1) { }
Below::Below() : b(2) { }
