// An array of pointers on the heap, written as a parenthesized type. The
// count header is an int in front of the first element, so on the host the
// pointers stand 4 bytes off their 8-byte alignment (the sanitizer build
// reports a misaligned store); it waits for a header that keeps the
// elements' alignment.
extern "C" int printf(const char *format, ...);

int main() {
  int a = 1, b = 2, c = 3;
  int **pointers = new (int *[3]);
  pointers[0] = &a;
  pointers[1] = &b;
  pointers[2] = &c;
  printf("%d %d %d\n", *pointers[0], *pointers[1], *pointers[2]);
  delete [] pointers;
  return 0;
}
