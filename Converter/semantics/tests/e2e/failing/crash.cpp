// Ends by a signal (or, under the sanitizers, by their report).
int main() {
  int *volatile nowhere = 0;
  *nowhere = 1;
  return 0;
}
