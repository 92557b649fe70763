// What a declared object needs: a bound, an initializer for a const or a
// reference, a storage class that fits the file scope.
int noBound[];                        // expect T409
extern int declaredElsewhere[];
int boundByList[] = { 1, 2, 3 };
const int constWithout;               // expect T246
extern const int constElsewhere;
const int constWith = 4;
int &refWithout;                      // expect T245
extern int &refElsewhere;
int target;
int &refWith = target;
int variable;
int notConstant[variable];            // expect T244
int bySizeof[sizeof(int)];
int *pointer, plain;
const int *toConst = 0, *const constPointer = 0;
void takesArray(int a[]);
