// Case labels: inside a switch, integral, constant, each value once.
int v;
void f(int x) {
  switch (x) {
    case 1: break;
    case 2: break;
    case 1: break;                    // expect T278
    case v: break;                    // expect T277
    case 1.5: break;                  // expect T414
    case 'a': break;
    case 'a' + 1: break;
    case 98: break;                   // expect T278
  }
  case 3: x++;                        // expect T274
}
