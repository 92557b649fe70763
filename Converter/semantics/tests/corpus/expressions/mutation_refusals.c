// Expressions a mutation run found accepted: a member function named
// without `&` as a member-pointer value, in an initializer, an assignment
// or an argument, or its bare name as a value inside a member (318), a member of a class value
// that a function returns assigned (310: it is no lvalue), and `++` or
// `--` of a function's name (312) or of a function pointer (313), and a
// member of a functional cast's scalar value (297).
class Motor {
 public:
  int run() { return 1; }
  int stop() { return 2; }
  int both() { return run() + (stop)() + (run);   // expect T318
  }
};
struct Pair {
  int v;
};
Pair larger(Pair a, Pair b) { return a.v > b.v ? a : b; }
int tick() { return 1; }
int (*handler)() = tick;
int call(int (Motor::*action)(), Motor &m) { return (m.*action)(); }
int main() {
  int (Motor::*action)() = &Motor::run;
  int (Motor::*named)() = Motor::run; // expect T318
  action = Motor::stop;               // expect T318
  Pair a, b;
  a.v = 1;
  b.v = 2;
  larger(a, b).v = 9;                 // expect T310
  int picked = larger(a, b).v;
  int widened = long(12).v;           // expect T297
  ++tick;                             // expect T312
  tick--;                             // expect T312
  handler++;                          // expect T313
  Motor m;
  return (m.*action)() + picked + call(Motor::stop, m);   // expect T318
}
