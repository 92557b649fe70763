// A command parser of a serial console that uses the host's C library
// through its own headers: <string.h>, <stdlib.h>, <ctype.h> and <math.h>
// (whose glibc forms declare `long long` outside C89 and compute the
// <ctype.h> class bits with a conditional in an enumerator) are read as
// the translated C is compiled, and the calls reach the C library.
// sdcc cannot build: the Keil form is given no host header folders, so
// <string.h> is not found there
#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

class Console {
 public:
  Console() : count(0) { memset(words, 0, sizeof words); }
  // Splits a line into upper-case words at blanks; returns their number.
  int split(const char *line) {
    count = 0;
    while (*line && count < 4) {
      while (isspace((unsigned char)*line)) ++line;
      if (!*line) break;
      int n = 0;
      while (*line && !isspace((unsigned char)*line) && n < 11) {
        words[count][n++] = (char)toupper((unsigned char)*line);
        ++line;
      }
      words[count][n] = '\0';
      ++count;
    }
    return count;
  }
  const char *word(int i) const { return words[i]; }
  bool numeric(int i) const {
    const char *w = words[i];
    if (*w == '-') ++w;
    if (!*w) return false;
    for (; *w; ++w)
      if (!isdigit((unsigned char)*w)) return false;
    return true;
  }
 private:
  char words[4][12];
  int count;
};

static int byValue(const void *a, const void *b) {
  return *(const int *)a - *(const int *)b;
}

int main() {
  Console console;
  const char *lines[] = {"set gain 12", "  get  offset ", "tune -7", "sort 9 3 5", "bad"};
  int gain = 0;
  for (int i = 0; i < 5; ++i) {
    int n = console.split(lines[i]);
    printf("%s: %d words, first %s (%d chars)\n", lines[i], n, console.word(0), (int)strlen(console.word(0)));
    if (strcmp(console.word(0), "SET") == 0 && n == 3 && console.numeric(2)) {
      gain = atoi(console.word(2));
      printf("gain %d\n", gain);
    } else if (strncmp(console.word(0), "GE", 2) == 0) {
      char copy[12];
      strcpy(copy, console.word(1));
      printf("get %s at %d\n", copy, (int)(strchr(copy, 'S') - copy));
    } else if (strcmp(console.word(0), "TUNE") == 0) {
      long step = strtol(console.word(1), 0, 10);
      printf("tune %d abs %d labs %ld\n", (int)step, abs((int)step), labs(step));
      double trimmed = fabs((double)step) / 2.0;
      printf("trim %.1f\n", trimmed);
    } else if (strcmp(console.word(0), "SORT") == 0) {
      int values[3];
      for (int k = 0; k < 3; ++k) values[k] = atoi(console.word(k + 1));
      qsort(values, 3, sizeof values[0], byValue);
      printf("sorted %d %d %d\n", values[0], values[1], values[2]);
    } else {
      printf("unknown %s, alpha %d\n", console.word(0), isalpha((unsigned char)console.word(0)[0]) != 0);
    }
  }
  char *buffer = (char *)malloc(8);
  memcpy(buffer, "gain", 5);
  printf("%s=%d\n", buffer, gain);
  free(buffer);
  return gain == 12 ? 0 : 1;
}
