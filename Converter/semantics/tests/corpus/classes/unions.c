// Unions: no class members with a constructor, copy constructor, copy
// assignment or destructor of their own, no static members, no virtual
// functions, no bases.
class Built { int m; public: Built(); };
class Copied { int m; public: Copied(const Copied &c); };
class Ended { int m; public: ~Ended(); };
class Assigned { int m; public: Assigned &operator=(const Assigned &a); };
union WithConstructor { Built b; int i; };   // expect T334
union WithCopy { Copied c; int i; };   // expect T334 T335 T350 T347
union WithAssignment { Assigned a; int i; };   // expect T336
union WithDestructor { Ended e; int i; };   // expect T337
union WithArray { Built all[2]; int i; };   // expect T334
union WithStatic { static int s; int i; };   // expect T338
union WithVirtual { int i; virtual int get(); };   // expect T339
// A class whose generated copy constructor cannot be made (its member's is
// private) has a generated default constructor: only 335.
class Uncopied { int m; Uncopied(const Uncopied &u); public: Uncopied(); };
struct HoldsUncopied { Uncopied u; };
union WithUncopied { HoldsUncopied h; int i; };   // expect T335
union Plain { int i; char c; int get() { return i; } };
