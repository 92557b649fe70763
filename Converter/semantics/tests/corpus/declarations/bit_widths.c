// Bit-field widths: a negative one is refused as C++ refuses it (the
// structure would have a negative size); zero and full widths stay.
struct Status {
  unsigned ready : 1;
  int level : -1;        // expect error
  unsigned : 0;
  unsigned mode : 16;
};
int statusSize = sizeof(struct Status);
