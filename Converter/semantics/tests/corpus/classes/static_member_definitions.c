// The definition of a static member is in its class's scope: its
// initializer calls the class's private constructor and names its
// members unqualified. Another class's static member and a plain object
// get no such access.
class Stats {
  Stats() : hits(start) {}
  static int start;
  int hits;
 public:
  static Stats only;
};

class Other {
 public:
  static Stats copy;
};

int Stats::start = 3;
Stats Stats::only;
Stats Other::copy;  // expect T202
Stats loose;        // expect T202
