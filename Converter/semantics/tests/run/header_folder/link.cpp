// The definitions, through the shared header beside them.
#include "proto.h"
Link::Link(int w) : weight(w) {}
int Link::twice() const { return 2 * weight; }
int combined(const Link &a, const Link &b) { return a.twice() + b.twice(); }
