// The generated default and copy constructors, assignment and destructor
// of a class with a class member.
class Inner { public: int v; };
class Point { int x; Inner in; };
