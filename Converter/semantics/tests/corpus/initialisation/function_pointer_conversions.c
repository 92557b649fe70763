// A function or a function pointer and an object pointer do not convert
// into each other without a cast, nor does a function go to void *: in an
// initialisation, an assignment, a return, a brace list or an argument
// (300, 208). Written as casts they are taken, and so are a function's
// own pointer and a null pointer constant.
int grid[2][3] = { { 1, 2, 3 }, { 4, 5, 6 } };
int row[3];
int addOne(int x) { return x + 1; }
typedef int (*Fn)(int);
void takeV(void *p) {}
Fn give() { return row; }                // expect T300
int *giveP() { return addOne; }          // expect T300
void run() {
  int (*(*picker)(int))(int) = grid;     // expect T300
  Fn f = row;                            // expect T300
  int *p = addOne;                       // expect T300
  void *v = addOne;                      // expect T300
  f = row;                               // expect T300
  p = addOne;                            // expect T300
  Fn table[2] = { addOne, row };         // expect T300
  takeV(addOne);                         // expect T208
  takeV(f);                              // expect T208
  f = (Fn)row;
  p = (int *)addOne;
  v = (void *)addOne;
  f = addOne;
  f = &addOne;
  f = 0;
  v = row;
  takeV(p);
}
