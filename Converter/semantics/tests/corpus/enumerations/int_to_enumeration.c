// Nothing converts to an enumeration without a cast but its own
// enumerators and objects: an int, a literal or another enumeration's
// enumerator is refused in an initialisation, an assignment, a return and
// an argument, and so is a step or a compound assignment, which would give
// it an int; the casts, its own values and its conversion to int are taken.
enum E { X, Y, Z = Y + 2 };
enum F { P, Q };
void take(E e) {}
E back(int i) { return i; }                     // expect T302
E tbl[2] = { X, 1 };                            // expect T302
int main() {
  E e = 1;                                      // expect T302
  e = 0;                                        // expect T302
  E g = P;                                      // expect T302
  e++;                                          // expect T313
  --e;                                          // expect T313
  e += 1;                                       // expect T313
  take(1);                                      // expect T208
  E f = E(1);
  E h = (E)Q;
  e = Y;
  int i = e + Z;
  take(h);
  return i + f + g;
}
