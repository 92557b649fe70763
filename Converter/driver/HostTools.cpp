// The host C compiler, librarian and linker.
#include "Converter/driver/HostTools.h"

#include <cstdio>

#include "Converter/driver/ToolProcess.h"

VC60Compiler::VC60Compiler(const std::string& searchFolder) { locateProgram("cc", searchFolder); }

int VC60Compiler::run() {
  if (translatedSource) addArgument("-std=c89");
  addArgument("-c");
  return spawnAndWait();
}

bool VC60Compiler::isFailure(int code) { return failsAboveZero(code); }

void VC60Compiler::setInputFile(const std::string& file) {
  addArgument("-x");
  addArgument("c");
  addArgument(file);
}

void VC60Compiler::setOutputFile(const std::string& file) {
  addArgument("-o");
  addArgument(file);
}

void VC60Compiler::addIncludeDir(const std::string& folder) { addArgument("-I" + folder); }
void VC60Compiler::addDefine(const std::string& definition) { addArgument("-D" + definition); }
void VC60Compiler::addUndefine(const std::string& name) { addArgument("-U" + name); }
std::string VC60Compiler::defaultOutputExtension() { return ".exe"; }

VC60Librarian::VC60Librarian(const std::string& searchFolder) { locateProgram("ar", searchFolder); }

int VC60Librarian::run() {
  if (reportNoInputs()) return kNoInputResult;
  addArgument("rcs");
  addArgument(outputName);
  for (const std::string& file : bareInputFiles()) addArgument(file);
  tools::removeOldOutput(outputName);
  return spawnAndWait();
}

bool VC60Librarian::isFailure(int code) { return failsAboveZero(code); }

VC60Linker::VC60Linker(const std::string& searchFolder) { locateProgram("cc", searchFolder); }

int VC60Linker::run() {
  if (reportNoInputs()) return kNoInputResult;
  // The driver names libraries before the objects of the compiled sources;
  // in a group the linker searches them again for what later inputs need.
  addArgument("-Wl,--start-group");
  for (const std::string& file : bareInputFiles()) addArgument(file);
  addArgument("-Wl,--end-group");
  addArgument("-o");
  addArgument(outputName);
  return spawnAndWait();
}

bool VC60Linker::isFailure(int code) { return failsAboveZero(code); }
