// ec++ only: the 8051 limits on members (bit members and memory types are
// declarations g++ takes through the prelude's macros) and class
// redefinition.
struct Flags { bit ready; int count; };   // expect T420
struct Placed { int xdata far_count; int near_count; };   // expect T421
class Once { int m; };
class Once { int n; };   // expect T340
