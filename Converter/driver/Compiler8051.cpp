// The shared operations of the 8051 compilers.
#include "Converter/driver/Compiler8051.h"

Compiler8051::Compiler8051(const std::string& name, const std::string& searchFolder) {
  locateProgram(name, searchFolder);
  // Taken before the push, so it is the index the placeholder is about to get; setInputFile later
  // overwrites that slot in place.
  sourcePlaceholder = arguments.size();
  arguments.push_back(kSourcePlaceholder);
}

void Compiler8051::setInputFile(const std::string& file) { arguments[sourcePlaceholder] = "\"" + file + "\""; }

void Compiler8051::addIncludeDir(const std::string& folder) {
  // The first folder gets no separator: A, then B, gives A;B.
  includeDirs = includeDirs.empty() ? folder : includeDirs + ";" + folder;
}

std::string Compiler8051::defaultOutputExtension() { return ".abs"; }

void Compiler8051::emitIncludeDirs() {}
