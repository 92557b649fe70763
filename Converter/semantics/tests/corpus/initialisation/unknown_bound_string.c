// ec++ only: a string against a bound this stage cannot count is refused (C++ counts it)
char s[sizeof(int)] = "ab";  // expect T244
