// The back-end tools run once each, as the driver runs them, for the strace
// checks:
//   tool-runner SOURCE OBJECT      compiles the translated SOURCE with the
//                                  host compiler
//   tool-runner 8051 TOOLS OUT     runs every 8051 tool with the programs of
//                                  the folder TOOLS (the stand-ins) on names
//                                  in the folder OUT
#include <cstdio>
#include <string>

#include "Converter/driver/CXATools.h"
#include "Converter/driver/CppException.h"
#include "Converter/driver/HostTools.h"
#include "Converter/driver/KeilCompilers.h"
#include "Converter/driver/KeilLinkTools.h"

namespace {

// Options that hold for all files go in before markFixedArguments, the names of this file after
// it, so that clearArguments removes only the latter. The names contain blanks to show how each
// tool passes them on. The result is 0 or 1, so that the caller can add it up.
int compileOne(Compiler8051& compiler, const std::string& out, bool listing) {
  compiler.addIncludeDir(out + "/inc a");
  compiler.addDefine("X=1");
  compiler.setOutputDir(out + "/");
  compiler.listingWanted = listing;
  compiler.markFixedArguments();
  compiler.setInputFile(out + "/main file.c");
  compiler.setOutputFile(out + "/main file.OBJ");
  if (listing) compiler.setListing("main file", out + "/main file.c");
  const int code = compiler.run();
  compiler.clearArguments();
  return compiler.isFailure(code) ? 1 : 0;
}

// Serves linkers and librarians alike through their common base. Each tool is used for one step
// only, so nothing is marked or cleared.
int linkOne(LinkStepTool& tool, const std::string& out, const std::string& output) {
  tool.addLibraryPath(out + "/lib dir");
  tool.addLibraryPath("/second");
  tool.addInputFile(out + "/a.OBJ");
  tool.addInputFile(out + "/b c.OBJ");
  tool.setOutputName(out + "/" + output);
  return tool.isFailure(tool.run()) ? 1 : 0;
}

// A failing tool does not stop the rest: each adds 0 or 1, and the exit code is 1 if the sum is
// not 0. Only the C51 run asks for a listing.
int run8051(const std::string& tools, const std::string& out) {
  int failures = 0;
  C51Compiler c51(tools);
  failures += compileOne(c51, out, true);
  RC51Compiler rc51(tools);
  failures += compileOne(rc51, out, false);
  CXACompiler cxa(tools);
  failures += compileOne(cxa, out, false);
  KeilLinker linker(tools, false);
  failures += linkOne(linker, out, "prog");
  KeilLibrarian librarian(tools, false);
  failures += linkOne(librarian, out, "x.LIB");
  RC51Librarian rc51Librarian(tools);
  failures += linkOne(rc51Librarian, out, "r.LIB");
  CXALinker cxaLinker(tools, false);
  failures += linkOne(cxaLinker, out, "cxa prog");
  return failures == 0 ? 0 : 1;
}

}  // namespace

// The word 8051 counts only with four arguments in argc; with three, argv[1] is taken as a source
// name. The host form returns the compiler's own exit code, while a CppException or wrong usage
// gives 2.
int main(int argc, char** argv) {
  try {
    if (argc == 4 && std::string(argv[1]) == "8051") return run8051(argv[2], argv[3]);
    if (argc == 3) {
      VC60Compiler compiler("");
      compiler.markFixedArguments();
      compiler.setInputFile(argv[1]);
      compiler.setOutputFile(argv[2]);
      return compiler.run();
    }
  } catch (const CppComp::CppException& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  std::fprintf(stderr, "usage: tool-runner SOURCE OBJECT | tool-runner 8051 TOOLS OUT\n");
  return 2;
}
