// Declarations that define nothing, and a linkage block.
int;  // expect T354
enum tag { value };
extern "C" { int one; int two; }
int after;
struct named;
struct defined { int member; };
