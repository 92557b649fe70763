// A one-function input whose return expression stops after the plus sign.
int f(int a) { return a + ; }
