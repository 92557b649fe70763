// demangle-name NAME...
//
// Prints one line per name: its demangled text, or the name unchanged when
// it is not demangled.
#include <cstdio>

#include "libs/demangle/Demangle.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: demangle-name NAME...\n");
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    const char* in[2] = {"", argv[i]};
    char out[256];
    std::puts(demangle(2, in, out, sizeof out) > 0 ? out : argv[i]);
  }
  return 0;
}
