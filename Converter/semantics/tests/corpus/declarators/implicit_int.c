// C++ has no implicit int: an object, a typedef, a member and a parameter
// (named or not) declared without a type are refused at their lines, as a function
// or an operator function without a result type is (an error without a
// catalogue number), once for a member function defined in its class.
const cp(0);                          // expect error
class Angle {
 public:
  degrees;                            // expect error
  int minutes;
};
int use(const & r) { return 0; }      // expect error
int unit(const) { return 1; }         // expect error
typedef Count;                        // expect error
struct Sample {
  int v;
  operator<(const Sample &o) const;   // expect error
  twice() { return 2 * v; }           // expect error
};
