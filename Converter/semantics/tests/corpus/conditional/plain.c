// A conditional whose parts need no temporaries stays a C conditional.
int pick(int c, int a, int b) {
  return c ? a : b;
}
