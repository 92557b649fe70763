// The Keil and RC51 linkers and librarians.
#include "Converter/driver/KeilLinkTools.h"

#include <cstdio>
#include <exception>

#include "Converter/driver/ToolProcess.h"

namespace {

// The 8051 linkers and librarians take their names in double quotes, in
// parenthesised controls, and their inputs joined with ','.
constexpr NameSyntax kLinkSyntax{.quoted = true, .parenthesised = true, .commaJoined = true,
                                 .semicolonFolders = false};

}  // namespace

KeilLinker::KeilLinker(const std::string& searchFolder, bool extended)
    : KeilLinker(extended ? "lx51.exe" : "bl51.exe", searchFolder) {}

KeilLinker::KeilLinker(const char* program, const std::string& searchFolder) {
  // The program is located before the placeholders are added, since they have to follow the
  // program path in the argument list.
  locateProgram(program, searchFolder);
  addPlaceholders();
  nameSyntax = kLinkSyntax;
}

int KeilLinker::run() {
  if (reportNoInputs()) return kNoInputResult;
  // The placeholders are filled only now, when the inputs and output name are complete. Options
  // added after construction keep their place behind them.
  fillPlaceholders(joinedInputs(","), outputDirective());
  if (libraryPaths.empty()) return spawnAndWait();
  // Only the first library folder goes into the variable; further entries of libraryPaths are not
  // used here. Without any folder the environment is passed on unchanged.
  return spawnAndWait(tools::environmentWith("c51lib", libraryPaths.front()));
}

bool KeilLinker::isFailure(int code) { return failsAboveOne(code); }

// The flag is ignored, so either value selects the same program.
RC51Linker::RC51Linker(const std::string& searchFolder, bool) : KeilLinker("lx51.exe", searchFolder) {}

KeilLibrarian::KeilLibrarian(const std::string& searchFolder, bool extended) {
  locateProgram(extended ? "libx51.exe" : "lib51.exe", searchFolder);
  addPlaceholders();
  nameSyntax = kLinkSyntax;
}

int KeilLibrarian::run() {
  if (reportNoInputs()) return kNoInputResult;
  fillPlaceholders("TRANSFER " + joinedInputs(","), outputDirective());
  return spawnAndWait();
}

// Stricter than the linker: exit code 1 is a failure here, while KeilLinker accepts it.
bool KeilLibrarian::isFailure(int code) { return failsAboveZero(code); }
bool KeilLibrarian::filterArgument(const std::string&) { return true; }

RC51Librarian::RC51Librarian(const std::string& searchFolder) {
  locateProgram("lib51.exe", searchFolder);
  addPlaceholders();
  nameSyntax = kLinkSyntax;
}

int RC51Librarian::run() {
  try {
    // ADD works on an existing library, so the creation has to succeed first. An exit code above 0
    // ends the run with the same result as missing inputs.
    if (isFailure(createLibrary())) return kNoInputResult;
  } catch (const std::exception& e) {
    // Exceptions from the creation stop here and become a result code, so the caller can tell a
    // creation that could not be run (9) from one that ran and failed (7). The adding run below is
    // outside the try, and its exceptions pass to the caller.
    std::fprintf(stderr, "%s\n", e.what());
    std::fflush(stderr);
    return kCreateErrorResult;
  } catch (...) {
    std::fputs("unknown error\n", stderr);
    std::fflush(stderr);
    return kCreateErrorResult;
  }
  if (reportNoInputs()) return kNoInputResult;
  fillPlaceholders("ADD " + joinedInputs(","), outputDirective());
  return spawnAndWait();
}

bool RC51Librarian::isFailure(int code) { return failsAboveZero(code); }
bool RC51Librarian::filterArgument(const std::string&) { return true; }
