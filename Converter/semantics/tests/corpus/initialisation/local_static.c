// A local static whose initialisation needs statements runs them once.
int use(void) {
  static const int &once = 5;
  return once;
}
