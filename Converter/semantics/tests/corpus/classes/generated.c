// ec++ only: the members the translator generates are defined with the
// class, so a member that cannot be built is reported there (g++ reports
// it only where the member function is used), and a class parameter is
// copied where the function starts. A const or reference member leaves
// the class without an assignment instead (const_members.c); a union
// holding such a class then cannot define its own.
class NoDefault { int m; public: NoDefault(int v); };
class NeedsDefault { NoDefault member; int k; };   // expect T350 T347
class ConstMember { const int c; public: ConstMember(int v) : c(v) { } };
void byValue(ConstMember m) { }
class Lock { public: Lock(); private: Lock(const Lock &); };
class Device { Lock lock; public: Device(); };
void byValue(Device d) { }   // expect T351
struct Plain { const int c; };
union Holds { Plain p; int i; };   // expect T336 T349 T346
class RefMember { int &r; public: RefMember(int &v) : r(v) { } };
