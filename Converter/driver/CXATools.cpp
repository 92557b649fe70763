// The C-XA compiler and linker.
#include "Converter/driver/CXATools.h"

#include <strings.h>
#include <unistd.h>

namespace {

// C-XA names stand in double quotes; its options use no parentheses and its
// linker joins inputs with blanks.
constexpr NameSyntax kCxaSyntax{.quoted = true, .parenthesised = false, .commaJoined = false,
                                .semicolonFolders = false};

}  // namespace

CXACompiler::CXACompiler(const std::string& searchFolder) : Compiler8051("cxa.exe", searchFolder) {
  nameSyntax = kCxaSyntax;
}

int CXACompiler::run() {
  emitIncludeDirs();
  const int code = spawnAndWait();
  // The exit code is already saved, so listing work cannot change the result. The compiler's own
  // listing is deleted only after postProcessListing has had its turn.
  if (listingWanted) {
    postProcessListing();
    if (!compilerListingFile.empty()) ::unlink(compilerListingFile.c_str());
  }
  return code;
}

bool CXACompiler::isFailure(int code) { return failsAboveZero(code); }

void CXACompiler::setOutputFile(const std::string& file) { addArgument("/O\"" + file + "\""); }

// Only the first two characters count, so "/OBJ" and "/list" are rejected too. The "/O" from
// setOutputFile still gets in because it is added without the filter flag.
bool CXACompiler::filterArgument(const std::string& argument) {
  return ::strncasecmp(argument.c_str(), "/o", 2) == 0 || ::strncasecmp(argument.c_str(), "/l", 2) == 0;
}

CXALinker::CXALinker(const std::string& searchFolder, bool) {
  locateProgram("lxa.exe", searchFolder);
  addPlaceholders();
  nameSyntax = kCxaSyntax;
}

// Without inputs nothing is started, and the 6 returned counts as a failure in isFailure. The
// placeholders must be filled before spawnAndWait, which passes the arguments as they stand.
int CXALinker::run() {
  if (reportNoInputs()) return kNoInputResult;
  fillPlaceholders(joinedInputs(" "), outputDirective());
  return spawnAndWait();
}

bool CXALinker::isFailure(int code) { return failsAboveZero(code); }
