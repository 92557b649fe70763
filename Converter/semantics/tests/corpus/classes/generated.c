// ec++ only: the members the translator generates are defined with the
// class, so a member that cannot be built, copied or assigned is reported
// there (g++ reports it only where the member function is used).
class NoDefault { int m; public: NoDefault(int v); };
class NeedsDefault { NoDefault member; int k; };   // expect T350 T347
class ConstMember { const int c; public: ConstMember(int v) : c(v) { } };   // expect T349 T346
void byValue(ConstMember m) { }   // expect T351
class RefMember { int &r; public: RefMember(int &v) : r(v) { } };
