// Declarations a mutation run found accepted: a function given an
// initializer as if it were a variable (outside a class "= 0" is no pure
// specifier), and typedef among a parameter's specifiers.
int pick(int v) { return v; }
int (*(picker)(int))(int) = pick;     // expect T387
int (*chooser(int which))(int) = 0;   // expect T387
int plain(int) = 0;                   // expect T387
int named(typedef) { return 0; }      // expect T397
class Pure {
 public:
  virtual int value() = 0;
};

int main() { return pick(1); }
