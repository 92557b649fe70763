// A trace log that formats through the host's <stdio.h>: the host back
// end reads the standard headers from its C compiler's own folders, so
// printf, sprintf, puts and putchar are declared by the header itself.
// sdcc cannot build: the Keil form is given no host header folders, so
// <stdio.h> is not found there
#include <stdio.h>

class TraceLog {
 public:
  TraceLog(const char *tag) : name(tag), lines(0) {}
  void line(int id, int value) {
    char text[32];
    sprintf(text, "%s:%d=%d", name, id, value);
    puts(text);
    ++lines;
  }
  int count() const { return lines; }
 private:
  const char *name;
  int lines;
};

int main() {
  TraceLog log("adc");
  for (int i = 0; i < 3; ++i) log.line(i, i * 25);
  putchar('#');
  putchar('\n');
  printf("lines %d\n", log.count());
  return 0;
}
