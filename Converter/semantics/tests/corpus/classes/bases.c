// Base classes must be classes that are defined before they are used.
class Declared;
class Base { public: int b; };
typedef int Number;
class FromDeclared : public Declared { int m; };   // expect T331
class Itself;
class Itself : public Itself { int m; };   // expect T331
class FromNumber : public Number { int m; };   // expect T332
union WithBase : public Base { int m; };   // expect T333
