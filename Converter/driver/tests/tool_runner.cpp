// The host compiler tool run once, as the driver runs it, for the strace
// check: tool-runner SOURCE OBJECT compiles the translated SOURCE.
#include <cstdio>

#include "Converter/driver/CppException.h"
#include "Converter/driver/HostTools.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tool-runner SOURCE OBJECT\n");
    return 2;
  }
  try {
    VC60Compiler compiler("");
    compiler.markFixedArguments();
    compiler.setInputFile(argv[1]);
    compiler.setOutputFile(argv[2]);
    return compiler.run();
  } catch (const CppComp::CppException& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
}
