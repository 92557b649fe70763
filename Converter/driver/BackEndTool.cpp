// The shared argument handling of the back-end tools and the abstract
// compiler's defaults.
#include "Converter/driver/BackEndTool.h"

#include <string_view>

#include "Converter/driver/ToolProcess.h"

bool BackEndTool::isFailure(int) { return false; }
void BackEndTool::setInputFile(const std::string&) {}
void BackEndTool::setOutputFile(const std::string&) {}
bool BackEndTool::filterArgument(const std::string&) { return false; }

// Keeps the elements up to and including the mark: with the mark at 2 and five arguments, three
// stay. The mark itself is not moved, so the same fixed part survives each source file. The test
// for kNoMark has to come first, because kNoMark + 1 wraps to 0 and the resize would then drop
// everything, the program path included.
void BackEndTool::clearArguments() {
  if (fixedArgumentsMark == kNoMark || fixedArgumentsMark + 1 >= arguments.size()) return;
  arguments.resize(fixedArgumentsMark + 1);
}

bool BackEndTool::addArgument(const std::string& argument, bool filter) {
  if (filter && filterArgument(argument)) return false;
  arguments.push_back(argument);
  return true;
}

void BackEndTool::getArgv(int& count, std::vector<const char*>& vector) const {
  vector.clear();
  vector.reserve(arguments.size());
  for (const std::string& argument : arguments) vector.push_back(argument.c_str());
  count = static_cast<int>(vector.size());
}

void BackEndTool::markFixedArguments() {
  fixedArgumentsMark = arguments.empty() ? kNoMark : arguments.size() - 1;
}

void BackEndTool::setOutputDir(const std::string& folder) { outputDir = folder; }

// Must run before any other argument is added, since the quoted path is appended and has to land
// at element 0. A program that is not found keeps its bare name here; the failure shows only when
// spawnAndWait tries to start it.
void BackEndTool::locateProgram(const std::string& name, const std::string& searchFolder) {
  programName = name;
  programPath = tools::findProgram(name, searchFolder);
  if (programPath.empty()) programPath = name;
  arguments.push_back("\"" + programPath + "\"");
}

// Skips element 0, whose quotes are not part of the real path; an empty vector gives an empty
// result instead of a start past the end.
std::vector<std::string> BackEndTool::programArguments() const {
  return std::vector<std::string>(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end());
}

int BackEndTool::spawnAndWait(const std::optional<std::vector<std::string>>& environment) const {
  return tools::runProgram(programPath, programArguments(), environment);
}

bool BackEndTool::acceptsName(const std::string& text, NameUse use) const {
  std::string_view name = text;
  // The size test keeps a lone quote from counting as both ends of a pair; it stays in the name
  // and is refused below.
  if (nameSyntax.quoted && name.size() >= 2 && name.front() == '"' && name.back() == '"') {
    name = name.substr(1, name.size() - 2);
  }
  for (const char c : name) {
    // Where char is signed, bytes of 0x80 and above would be negative and fail the
    // control-character test, so non-ASCII names would be refused.
    const unsigned char byte = static_cast<unsigned char>(c);
    if (nameSyntax.quoted && (c == '"' || byte < 0x20 || byte == 0x7F)) return false;
    if (nameSyntax.parenthesised && (c == '(' || c == ')')) return false;
    if (nameSyntax.commaJoined && c == ',') return false;
    if (nameSyntax.semicolonFolders && use == NameUse::includeFolder && c == ';') return false;
  }
  return true;
}

void CompilerTool::clearArguments() {
  BackEndTool::clearArguments();
  translatedSource = true;
}

void CompilerTool::postProcessListing() {}
void CompilerTool::setListing(const std::string&, const std::string&) {}
void CompilerTool::addIncludeDir(const std::string&) {}
void CompilerTool::addDefine(const std::string&) {}
void CompilerTool::addUndefine(const std::string&) {}
void CompilerTool::setPageWidth(const std::string&) {}
void CompilerTool::setPageLength(const std::string&) {}
std::string CompilerTool::defaultOutputExtension() { return ".exe"; }
