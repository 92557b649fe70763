// A member of the class's own type, or an array of it, needs the class
// complete; members of pointer and reference type do not.
class Node {
  Node *next;
  Node inner;   // expect T315
};
class Chain {
  Chain *next;
  int value;
};
class Table {
  Table *rows[2];
  Table ring[2];   // expect T315
};
