// An enumerator is an int in C, 16 bits here: a value beyond it, given or
// counted on from the one before, is warned of with the value it becomes.
// The edges of the range are taken as they are.
enum wide {
  big = 100000,      // expect T109
  next,              // expect T109
  above = 40000,     // expect T109
  below = -40000,    // expect T109
  highest = 32767,
  past,              // expect T109
  lowest = -32768,
  all_ones = 65535u  // expect T109
};
enum sized { from_sizeof = sizeof(long) * 20000 };
