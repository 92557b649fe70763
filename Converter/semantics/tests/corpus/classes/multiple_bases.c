// ec++ only: Embedded C++ has no multiple inheritance (C++ has).
class First { public: int f; };
class Second { public: int s; };
class Both : public First, public Second { int m; };   // expect T106
