// Specifiers written twice, and keywords that combine badly; g++ refuses
// each of these declarations too.
static static int twiceStatic;        // expect T250
extern static int externThenStatic;   // expect T250
static typedef int staticThenTypedef; // expect T397
typedef static int typedefThenStatic; // expect T250 T396
const const int twiceConst = 1;       // expect T247
volatile volatile int twiceVolatile;  // expect T247
inline inline int twiceInline(void);  // expect T247
int char twoTypes;                    // expect T251
unsigned long int char lengthAndType; // expect T251
virtual int notInAClass(void);        // expect T248
friend int friendOutside(void);       // expect T248

// These combine well.
unsigned alone;
long unsigned lengthFirst;
char unsigned typeFirst;
const volatile int both = 2;
