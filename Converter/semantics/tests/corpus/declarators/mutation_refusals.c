// Declarations a mutation run found accepted: a function given an
// initializer as if it were a variable (outside a class "= 0" is no pure
// specifier), typedef among a parameter's specifiers, and a floating array
// bound or bit-field width (which converts to int, but is no integral
// constant).
int pick(int v) { return v; }
int (*(picker)(int))(int) = pick;     // expect T387
int (*chooser(int which))(int) = 0;   // expect T387
int plain(int) = 0;                   // expect T387
int named(typedef) { return 0; }      // expect T397
class Pure {
 public:
  virtual int value() = 0;
  int narrow : 2.5;                   // expect T244
  int wide : 3;
};
unsigned char frame[1.5];             // expect T260
unsigned char header[3.0 + 1];        // expect T260
unsigned char sized[(int)2.5];

int main() { return pick(1); }
