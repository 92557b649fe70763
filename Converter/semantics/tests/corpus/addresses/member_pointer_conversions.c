// A member pointer takes a member of its own type only: a member function
// of other parameters, result or const of "this" is no argument for it, a
// data member's pointer takes no member of another type and drops no
// const, so nothing is called or written through a pointer as what it is
// not; two member pointers compare only when one converts to the other.
// Adding const, a base class's member and an explicit cast are taken.
class Register {
 public:
  Register() : fixed(3) {}
  int read() { return value; }
  int peek() const { return value; }
  char write(int v) { value = v; return 0; }
  int value;
  char flags;
  const int fixed;
};
class Timer : public Register { public: int reload; };

typedef int (Register::*Reader)();
typedef int (Register::*Peeker)() const;
int useReader(Reader r) { Register x; return (x.*r)(); }
int usePeeker(Peeker p) { Register x; return (x.*p)(); }
int useWriter(int (Register::*w)(int)) { Register x; return (x.*w)(1); }
int useField(int Register::*f) { Register x; return x.*f; }
int pick(Reader r) { return 1; }
int pick(Peeker p) { return 2; }

int main() {
  int total = useReader(&Register::read) + usePeeker(&Register::peek);
  total += useReader(&Register::peek);            // expect T208
  total += usePeeker(&Register::read);            // expect T208
  total += useWriter(&Register::read);            // expect T208
  total += useWriter(&Register::write);           // expect T208
  total += pick(&Register::read) + pick(&Register::peek);
  total += useField(&Register::value);
  total += useField(&Register::flags);            // expect T208
  int Register::*wide = &Register::flags;         // expect T300
  int Register::*writable = &Register::fixed;     // expect T300
  const int Register::*readable = &Register::fixed;
  const int Register::*alsoReadable = &Register::value;
  char Register::*narrow;
  narrow = &Register::value;                      // expect T300
  narrow = &Register::flags;
  int Timer::*inherited = &Register::value;
  int Register::*recast = (int Register::*)&Register::flags;
  total += narrow == &Register::flags;
  total += narrow == &Register::value;             // expect T309
  total += readable == &Register::value;
  total += &Register::read == &Register::read;
  total += &Register::read != &Register::peek;     // expect T309
  Peeker peeker = &Register::peek;
  total += peeker == &Register::read;              // expect T309
  total += inherited == &Register::value;
  Timer t;
  return total + t.*inherited + t.*readable + t.*alsoReadable + (t.*narrow) + (recast != 0);
}
