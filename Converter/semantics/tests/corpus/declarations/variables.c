// Variables, typedefs and functions of the primitive types.
int counter;
unsigned char flags = 3;
signed long total = -1;
typedef unsigned short word;
word table[4] = { 1, 2, 3, 4 };
const char *name = "board";
double ratio = 1.5;
extern int later;
int later = 2;
static long hidden;

int add(int a, int b) { return a + b; }
void reset(void) { counter = 0; }
word twice(word w) { return w + w; }
