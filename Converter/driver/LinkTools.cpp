// The shared parts of the linkers and librarians.
#include "Converter/driver/LinkTools.h"

#include <cstdio>

#include "Converter/driver/ToolProcess.h"

// The quotes are added to every input here, and bareInputFiles relies on that when it strips them.
void LinkStepTool::addInputFile(const std::string& file) { inputFiles.push_back("\"" + file + "\""); }
void LinkStepTool::addLibraryPath(const std::string& folders) { libraryPaths.push_back(folders); }
void LinkStepTool::setOutputName(const std::string& name) { outputName = name; }

// Reserves two neighbouring elements and remembers their indexes. Later arguments must be
// appended, since inserting one ahead of them would make fillPlaceholders overwrite the wrong
// elements.
void LinkStepTool::addPlaceholders() {
  inputPlaceholder = arguments.size();
  arguments.push_back(kInputPlaceholder);
  outputPlaceholder = arguments.size();
  arguments.push_back(kOutputPlaceholder);
}

void LinkStepTool::fillPlaceholders(const std::string& inputs, const std::string& outputDirective) {
  if (inputPlaceholder < arguments.size()) arguments[inputPlaceholder] = inputs;
  if (outputPlaceholder < arguments.size()) arguments[outputPlaceholder] = outputDirective;
}

// True tells the caller to stop before starting the program.
bool LinkStepTool::reportNoInputs() const {
  if (!inputFiles.empty()) return false;
  std::fputs("No files specified for link\n", stdout);
  std::fflush(stdout);
  return true;
}

std::vector<std::string> LinkStepTool::bareInputFiles() const {
  std::vector<std::string> bare;
  bare.reserve(inputFiles.size());
  // Drops the first and last character: "a.OBJ" in quotes has 7 characters, and the 5 from index 1
  // are the plain name.
  for (const std::string& file : inputFiles) bare.push_back(file.substr(1, file.size() - 2));
  return bare;
}

std::string LinkStepTool::joinedInputs(const std::string& separator) const {
  std::string joined;
  for (const std::string& file : inputFiles) {
    // An input holds at least its two quotes, so `joined` is empty only before the first one and
    // no separator leads the list.
    if (!joined.empty()) joined += separator;
    joined += file;
  }
  return joined;
}

std::string LinkStepTool::outputDirective() const { return " TO \"" + outputName + "\""; }

int LibrarianTool::createLibrary() {
  // The old library is removed before CREATE runs, so the new one starts without its members. The
  // name is passed here without quotes, unlike in outputDirective.
  tools::removeOldOutput(outputName);
  return tools::runProgram(programPath, {"CREATE", outputName});
}
