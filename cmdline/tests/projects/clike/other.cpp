// The second module: a constant global and one computed at start-up from
// a global of main.cpp.
extern int base;
int seed = 7;
int scaled = seed * base + 2;
