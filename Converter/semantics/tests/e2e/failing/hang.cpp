// Never ends: both runs must be stopped at the limit.
int main() {
  volatile int spin = 1;
  while (spin) {
  }
  return 0;
}
