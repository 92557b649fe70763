// A reference takes no const or volatile of its own, written after the
// "&" of a parameter, an object or a member (an error without a catalogue
// number). A typedef of a reference or of a const type makes no object and
// needs no initializer; a const on a typedef of a reference qualifies
// nothing, and a reference to a const object is the usual one.
struct Arena { int used; };
typedef int &IntRef;
typedef const int ConstInt;
typedef const int &ConstRef;
int grab(Arena & const a) { return a.used; }      // expect error
int x;
int & volatile rx = x;                            // expect error
struct Holder { int & const member; };            // expect error
const IntRef plain = x;
const int &toConst = x;
int *const &toPointer = 0;
ConstInt limit = 3;
int inner() { typedef int &Local; Local l = x; ConstRef c = limit; return l + c; }
