// A conditional of two lvalues of one class is that lvalue: the result
// temporary holds the chosen object's address, and the value reads
// through it.
struct Box {
  int v;
};
Box &larger(Box &a, Box &b) { return a.v >= b.v ? a : b; }
