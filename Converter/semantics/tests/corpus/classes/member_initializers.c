// Initializers written in a class: only a static const member of an
// integral or enumeration type takes one, and its value is a constant.
int reading();

class Limits {
 public:
  enum { Base = 3 };
  static const int Low = 0;
  static const int High = Base * 4;
  static const char Tag = 'L';
  static int counter = 1;              // expect T394
  static const int Late = reading();   // expect T244
  int level() = 1;                     // expect T394
  virtual int pick() = 00;             // expect T394
  virtual int take() = 0;
  int table[High];
};
