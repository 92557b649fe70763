// A program of two files and a header of its own, copied with them.
#include <stdio.h>
#include "proto.h"
int main() {
  Link a(3), b(4);
  printf("%d %d\n", a.twice(), combined(a, b));
  return 0;
}
