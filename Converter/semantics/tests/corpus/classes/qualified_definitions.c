// Definitions of members outside their class: the member must be declared
// there, a member function is not static, and the class must be defined.
// A definition on the line that closes the class is no second declaration.
struct Known { int m; static int s; void f(); void g(); };
int Known::missing;   // expect T317
static void Known::f() { }   // expect T402
static int Known::s;   // expect T402
struct Declared;
void Declared::f() { }   // expect T406
int Declared::x;   // expect T406
struct SameLine { int m; void f(); }; void SameLine::f() { }
void Known::g() { }
