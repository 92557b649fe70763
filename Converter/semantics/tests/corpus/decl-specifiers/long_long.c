// ec++ only: C++98 compilers take `long long` as an extension; EC++ has no such type, on every back end.
long long counter;                    // expect T267
unsigned long long int wide;          // expect T267
long int fits;
