// The C51 and RC51 compilers: their controls and the piped run.
#include "Converter/driver/KeilCompilers.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>

#include "Converter/driver/CppException.h"
#include "Converter/driver/KeilMessages.h"
#include "Converter/driver/ListingMerge.h"
#include "Converter/driver/ToolProcess.h"
#include "Converter/frontend/Library.h"

namespace {

// Whether the located program can be opened for reading. A bare name was
// found nowhere (the search never looks in the current folder).
bool programReadable(const std::string& path) {
  // Without a '/' the open below would resolve the name against the current folder and might
  // accept an unrelated file there.
  if (path.find('/') == std::string::npos) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // The descriptor serves only as a test and is closed at once; the program is started later by
  // its path.
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace

C51FamilyCompiler::C51FamilyCompiler(const std::string& name, const std::string& searchFolder)
    : Compiler8051(name, searchFolder) {
  // Unlike the link tools' syntax, these compilers do not take their names joined with commas, but
  // folders in one control are separated by semicolons.
  nameSyntax = NameSyntax{.quoted = true, .parenthesised = true, .commaJoined = false, .semicolonFolders = true};
}

int C51FamilyCompiler::run() {
  // These controls are added here and not in the constructor because they depend on
  // translatedSource and listingWanted, which must be settled before the run. A user's own C file
  // keeps its warnings and gets neither control.
  if (translatedSource) {
    if (!listingWanted) addArgument("NOPRINT");
    addArgument("WARNINGLEVEL(0)");
  }
  emitIncludeDirs();
  tools::PipedRun piped;
  // The pipe is set up before the program is looked at, so a pipe failure is returned even when
  // the compiler is missing too; a missing compiler is thrown as an exception instead of being
  // returned as a code.
  if (!piped.prepare()) return kPipeFailure;
  if (!programReadable(programPath)) throw CppComp::CppSpawnException(notFoundText());
  std::string output;
  // Each chunk is shown as it arrives and also collected, because a chunk may end in the middle of
  // a message line; the messages are therefore parsed only once the run is over.
  const int code = piped.run(programPath, programArguments(), [&output](std::string_view chunk) {
    std::fwrite(chunk.data(), 1, chunk.size(), stdout);
    output.append(chunk);
  });
  std::fflush(stdout);
  addCompilerMessages(output, cpppState().messages);
  // The merge reads the compiler's listing, so it must come before the removal. Both happen
  // whatever the exit code was.
  if (listingWanted) {
    postProcessListing();
    tools::removeCompilerListing(compilerListingFile, listingFile);
  }
  return code;
}

// kPipeFailure is -1, which a test for codes above 1 would let pass as success, so it is checked
// by itself.
bool C51FamilyCompiler::isFailure(int code) { return failsAboveOne(code) || code == kPipeFailure; }

void C51FamilyCompiler::setOutputFile(const std::string& file) { addArgument("OBJECT(\"" + file + "\")"); }

void C51FamilyCompiler::postProcessListing() {
  tools::mergeCompilerListing(listingFile, compilerListingFile, listingMarker);
}

void C51FamilyCompiler::setListing(const std::string& baseName, const std::string& cFile) {
  // The folder is joined without a separator, so outputDir must bring its own. With "out/", "MAIN"
  // and "out/MAIN.C" the two listings are "out/MAIN.lst" and "out/MAIN.C.lst"; the distinct names
  // keep the compiler from writing over the listing it is later merged into.
  listingFile = outputDir + baseName + ".lst";
  compilerListingFile = cFile + ".lst";
  addArgument("PR(\"" + compilerListingFile + "\")");
  addArgument("CODE");
}

void C51FamilyCompiler::addDefine(const std::string& definition) {
  addArgument("DEFINE(\"" + definition + "\")");
}

void C51FamilyCompiler::setPageWidth(const std::string& number) { addArgument("PAGEWIDTH(" + number + ")"); }
void C51FamilyCompiler::setPageLength(const std::string& number) { addArgument("PAGELENGTH(" + number + ")"); }

// Both compilers name C51.EXE; the RC51 compiler keeps no folder to name.
std::string C51FamilyCompiler::notFoundText() const {
  const std::string folder = notFoundFolder();
  // An empty folder comes from the base version of notFoundFolder, which RC51 keeps, or from a C51
  // compiler built with an empty search folder.
  if (folder.empty()) return "\"C51.EXE\" was not found in the current directory.";
  return "\"C51.EXE\" was not found in the directory \"" + folder + "\".";
}

C51Compiler::C51Compiler(const std::string& searchFolder)
    : C51FamilyCompiler("c51.exe", searchFolder), searchFolder(searchFolder) {}

void C51Compiler::emitIncludeDirs() {
  if (!includeDirs.empty()) addArgument("INCDIR(" + includeDirs + ")");
}

RC51Compiler::RC51Compiler(const std::string& searchFolder) : C51FamilyCompiler("rc51.exe", searchFolder) {}

void RC51Compiler::emitIncludeDirs() {
  if (!includeDirs.empty()) addArgument("PATHINCLUDE(" + includeDirs + ")");
}

bool RC51Compiler::filterArgument(const std::string& argument) {
  static const char* const kSetByTheTool[] = {"PRINT", "PR",  "NOPRINT",     "NOPR", "PREPRINT",
                                              "PP",    "SRC", "PATHINCLUDE", "PIN"};
  // Cutting at '(' leaves the bare control name: "pr(x.lst)" becomes "pr" and matches PR. Without
  // a parenthesis find gives npos and the whole argument is compared, so "PRINTX" matches nothing.
  const std::string name = argument.substr(0, argument.find('('));
  for (const char* control : kSetByTheTool) {
    if (::strcasecmp(name.c_str(), control) == 0) return true;
  }
  return false;
}
