// Pointers to one type in two qualifications that neither holds the other
// (a const view of a buffer and a volatile one a handler writes through)
// compare, and meet in a conditional, as pointers to the type with both.
extern "C" int printf(const char *, ...);

int buffer[4] = {10, 20, 30, 40};

const int *reader = &buffer[1];
volatile int *writer = &buffer[1];

int main() {
  const volatile int *both = &buffer[2];
  printf("%d %d %d\n", reader == writer, reader != writer, writer < both);
  writer = &buffer[3];
  printf("%d %d %d\n", reader == writer, reader < writer, both == reader + 1);
  const volatile int *chosen = buffer[0] > 5 ? reader : writer;
  printf("%d %d\n", *chosen, (int)((buffer[0] < 5 ? reader : writer) - reader));
  return 0;
}
