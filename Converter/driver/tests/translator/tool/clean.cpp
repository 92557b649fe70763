// A one-function input that returns its argument plus one.
int f(int a) { return a + 1; }
