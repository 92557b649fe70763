// The table pointer's place: a class whose base has no virtual functions
// but which declares one holds "_base_struct" first and "_vfptr" second;
// a class below it shares the pointer through "_base_struct._vfptr".
class Plain { int p; public: Plain(); };
class First : public Plain { int f; public: First(); virtual int g(); };
class Below : public First { int b; public: Below(); int g(); };
First::First() : f(1) { }
Below::Below() : b(2) { }
