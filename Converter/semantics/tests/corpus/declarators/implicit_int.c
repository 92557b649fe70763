// C++ has no implicit int: an object, a member and a parameter declared
// without a type are refused at their lines, as a function without a
// result type is (an error without a catalogue number).
const cp(0);                          // expect error
class Angle {
 public:
  degrees;                            // expect error
  int minutes;
};
int use(const & r) { return 0; }      // expect error
