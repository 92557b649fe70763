// Default labels: one per switch, none outside; a nested switch has its own.
void f(int x) {
  switch (x) {
    default: break;
    case 1:
      switch (x + 1) { default: break; }
      break;
    default: break;                   // expect T272
  }
  default: x++;                       // expect T273
}
