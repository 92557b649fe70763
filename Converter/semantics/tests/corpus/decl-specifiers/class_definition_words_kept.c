// The words a class or enumeration definition keeps: an anonymous union
// takes its storage class, a declaration that also names an object or a
// typedef keeps its words.
static union { int scratch; char half[2]; };
static struct Counter { int n; } counter;
const struct Limits { int high; } limits = {10};
typedef struct Pair { int a, b; } PairT;

enum { Spare = 2 } const spare = Spare;

int main() { return scratch + counter.n + limits.high - 10 + spare - Spare; }
