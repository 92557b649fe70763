// Values only the C compiler folds are kept for the C text.
enum sizes { word = sizeof(int), after_word, fixed = 7, after_fixed };
int table[after_fixed];
// A conditional over constants is a constant, as the class bits of a
// C library's <ctype.h> are computed.
#define CLASS_BIT(bit) ((bit) < 8 ? ((1 << (bit)) << 8) : ((1 << (bit)) >> 8))
enum classes { upper = CLASS_BIT(0), blank = CLASS_BIT(8), either = (upper ? 1 : 2) };
enum refused { notConstant = (table[0] ? 1 : 2) };   // expect T328
