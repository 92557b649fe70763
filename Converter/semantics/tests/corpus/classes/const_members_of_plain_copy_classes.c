// A const member whose class copies only through a plain reference
// (Cal(Cal &)) cannot be copied: the generated copy constructor of the
// class holding it would drop the const. The class itself is valid; each
// copy of it (a declaration, a by-value argument, a return) is 351. A
// member that is not const, and a member class that copies a const
// object, are copied.
struct Cal {
  int offset;
  Cal(int o = 0) : offset(o) {}
  Cal(Cal &o) : offset(o.offset) {}
};
struct Fixed {
  int offset;
  Fixed(int o) : offset(o) {}
};
struct Sensor {
  const Cal cal;
  Sensor(int o) : cal(o) {}
};
struct Pair {
  const Cal cals[2];
  int n;
};
struct Loose {
  Cal cal;
  const Fixed fixed;
  Loose(int o) : cal(o), fixed(o) {}
};
int read(Sensor s) { return s.cal.offset; }
int look(const Sensor &s) { return s.cal.offset; }
Sensor &pass(Sensor &s) { return s; }
Sensor give(Sensor &s) { return s; }    // expect T351
int main() {
  Sensor s(1);
  Sensor t(s);                          // expect T351
  Sensor u = s;                         // expect T351
  int r = read(s);                      // expect T351
  r += look(s) + pass(s).cal.offset;
  Loose a(2);
  Loose b(a);
  Cal one(1), two(2);
  Pair p = { { one, two }, 3 };
  Pair q(p);                            // expect T351
  return r + b.fixed.offset + q.n;
}
