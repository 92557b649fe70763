// A reference that is not to const bound to a const object, or returned
// from a const member function as a member or an element of a member
// array, would drop the const: 310 at the binding. Through a reference to
// const it binds.
struct Ring {
  unsigned char slot[4];
  int count;
  unsigned char &at(int i) const { return slot[i]; }   // expect T310
  int &size() const { return count; }                  // expect T310
  const int &peek() const { return count; }
  int &grow() { return count; }
};
int read(int v) {
  const int held = v;
  int &alias = held;                                    // expect T310
  const int &seen = held;
  return alias + seen;
}
