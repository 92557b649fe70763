// Labels of a function body: one message per undefined label, at its first
// goto; a label defined twice is reported at the second definition.
void f(int x) {
  if (x) goto out;                    // expect T411
  if (x > 1) goto out;
  goto later;
  x++;
later:
  x--;
later:                                // expect T412
  if (x) goto later;
}
void g(int x) {
  goto out;
out:
  x++;
}
