// Member declarations the class body refuses: a bit field wider than its
// type, a static bit field, automatic and register members, a member array
// without bound, a member function with automatic storage, a class defined
// in a friend declaration, an operator that cannot be overloaded, a class
// defined in a parameter list, and a const destructor.
struct Narrow { char c : 9; int k; };   // expect T243
struct StaticBits { static int b : 3; int k; };   // expect T390
struct AutoMember { auto int a; int k; };   // expect T392
struct RegisterMember { register int r; int k; };   // expect T392
struct OpenArray { int k; int a[]; };   // expect T395
struct AutoFunction { auto int f(); int k; };   // expect T393
class Friendly { int k; friend class Defined { int x; }; };   // expect T252
struct MemberSelect { int k; int operator.*(int); };   // expect T239
void takesDefinition(struct Made { int a; } *m);   // expect T330
class ConstDestructor { int m; public: ~ConstDestructor() const; };   // expect T215
