// Bit-field widths: a negative one is refused as C++ refuses it (the
// structure would have a negative size); zero and full widths stay. An
// unsigned width above the int range is too wide for its type, not
// negative (g++ only warns that such a width exceeds its type).
struct Wide {
  int allOnes : 4294967295;      // expect T243
  int hexAllOnes : 0xFFFFFFFF;   // expect T243
  int topBit : 2147483648;       // expect T243
  int castAllOnes : (unsigned)-1;  // expect T243
};
struct Status {
  unsigned ready : 1;
  int level : -1;        // expect error
  unsigned : 0;
  unsigned mode : 16;
};
int statusSize = sizeof(struct Status);
