// A const object without an initializer has no value unless a constructor
// of the user's gives it one, or gives one to each of its members (and
// its base); an array of such objects likewise.
class Empty {};
class Made { public: int v; Made() : v(1) {} };
class Plain { public: int v; };
class Holds { public: Made m[2]; };
class Leaves { public: Plain p; };
class Virtual { public: virtual int f() { return 0; } };
class Derived : public Plain {};
class Built : public Plain { public: Built() {} };
union Chosen { int a; Chosen() : a(0) {} };
union Open { int a; long b; };
const Empty empty;
const Made made;
const Made madeRow[2];
const Holds holds;
const Virtual table;
const Built built;
const Chosen chosen;
const Plain given = { 1 };
const Plain valued = Plain();
extern const Plain elsewhere;
const int values[2] = { 1, 2 };
const Plain plain;        // expect T246
const Plain plainRow[2];  // expect T246
const Leaves leaves;      // expect T246
const Derived derived;    // expect T246
const Open open;          // expect T246
const int bare[2];        // expect T246
int use() {
  static const Plain kept;  // expect T246
  return made.v + madeRow[1].v + given.v;
}
