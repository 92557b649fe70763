// A member of the class's own type needs the class complete; members of
// pointer and reference type do not.
class Node {
  Node *next;
  Node inner;   // expect T315
};
class Chain {
  Chain *next;
  int value;
};
