// A virtual base is laid out as an ordinary one, with a warning.
class Base { public: int b; };
class Derived : virtual public Base { int m; };   // expect T105
