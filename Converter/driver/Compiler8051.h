// What the three 8051 compilers (Keil C51, Raisonance RC51, C-XA) share: the
// source stands in a "RESERVED" argument right after the program path, so it
// comes before every fixed option; include folders are collected into one
// ';'-joined text, which `emitIncludeDirs` passes in the compiler's own
// control at the start of each run; the default output is an ".abs" file.
#pragma once

#include <string>

#include "Converter/driver/BackEndTool.h"

class Compiler8051 : public CompilerTool {
 public:
  // Replaces the "RESERVED" argument by the file name in double quotes.
  void setInputFile(const std::string& file) override;
  // Joins the folder into `includeDirs` with ';'.
  void addIncludeDir(const std::string& folder) override;
  std::string defaultOutputExtension() override;
  // Appends the include control of the compiler; this one has none.
  virtual void emitIncludeDirs();

  const std::string& getIncludeDirs() const { return includeDirs; }

  static constexpr const char* kSourcePlaceholder = "RESERVED";

 protected:
  // Locates `name` and adds the source placeholder after element 0.
  Compiler8051(const std::string& name, const std::string& searchFolder);

  std::string includeDirs;   // include folders joined with ';'
  size_t sourcePlaceholder;  // index of the "RESERVED" argument
};
