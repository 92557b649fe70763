// Returning a void expression from a void function: the expression runs,
// then a plain return.
void bump(int *p) {
  return (void)(*p)++;
}
