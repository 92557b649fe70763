// ec++ only: g++ takes these as a GNU extension or reports them otherwise.
static union { int a; private: int b; };   // expect T341
static union { int c; int get(); };   // expect T342
struct { int d; };   // expect T344
