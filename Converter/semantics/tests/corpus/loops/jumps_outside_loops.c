// A break needs a loop or a switch around it, a continue a loop.
void f(int x) {
  break;                              // expect T407
  switch (x) { case 1: break; }
  switch (x) { case 1: continue; }    // expect T407
  continue;                           // expect T407
  while (x) { switch (x) { case 2: continue; } x--; }
}
