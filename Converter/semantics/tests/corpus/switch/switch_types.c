// The controlling expression must be integral; the labels of a broken
// switch are still checked.
void f(double d, char c, long l) {
  switch (d) {                        // expect T413
    case 1: break;
    case 1: break;                    // expect T278
  }
  switch (c) { case 'x': break; }
  switch (l) { case 100000L: break; }
}
