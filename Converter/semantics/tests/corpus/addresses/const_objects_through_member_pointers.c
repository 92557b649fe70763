// A data member reached through a member pointer has the const and
// volatile of its object, as one reached by name has: through a const
// object, a pointer or reference to one, or a member of one it is not
// assigned, stepped or bound to a plain reference (310); read it may be.
struct Gain {
  int raw;
  int scale;
};
struct Stage {
  Gain gain;
};
int Gain::*pick = &Gain::raw;
const Gain fixed = { 1, 2 };
void bump(int &v) { v++; }
int main() {
  const Gain *view = &fixed;
  const Stage stage = { { 3, 4 } };
  volatile Gain live;
  Gain plain = { 5, 6 };
  fixed.*pick = 5;             // expect T310
  view->*pick = 6;             // expect T310
  ++(fixed.*pick);             // expect T310
  (view->*pick)--;             // expect T310
  stage.gain.*pick = 7;        // expect T310
  int &bound = fixed.*pick;    // expect T310
  int *address = &(live.*pick);  // expect T300
  bump(view->*pick);           // expect T208
  plain.*pick = 8;
  (&plain)->*pick += 1;
  const int &seen = view->*pick;
  volatile int *watched = &(live.*pick);
  return fixed.*pick + seen + *watched + plain.*pick;
}
