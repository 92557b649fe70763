// main must return int or void.
char main() { return 0; }  // expect T326
