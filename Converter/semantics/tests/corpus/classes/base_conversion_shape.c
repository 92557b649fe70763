// A pointer to a class three levels below its base converted to the base
// pointer: one implicit conversion from the most derived pointer, not one a
// level; the C writer gives it one cast.
struct Root { int r; };
struct Middle : Root { int m; };
struct Leaf : Middle { int l; };
Root *up(Leaf *p) { return p; }
