// The C-XA compiler "cxa.exe" and linker "lxa.exe". The compiler takes
// slash options; of the driver's settings only the object file reaches it
// ("/O" and the quoted file): include folders are collected but never
// passed, definitions, page sizes and listings are ignored, and the user's
// own output and listing options ("/o...", "/l..." in any case) are
// rejected. The linker joins its quoted inputs with blanks and ends them
// with " TO " and the quoted output.
#pragma once

#include <string>

#include "Converter/driver/Compiler8051.h"
#include "Converter/driver/LinkTools.h"

class CXACompiler : public Compiler8051 {
 public:
  explicit CXACompiler(const std::string& searchFolder);

  int run() override;
  bool isFailure(int code) override;
  // Appends "/O" and the file name in double quotes.
  void setOutputFile(const std::string& file) override;
  bool filterArgument(const std::string& argument) override;
};

class CXALinker : public LinkerTool {
 public:
  // The extended flag means nothing to this linker.
  CXALinker(const std::string& searchFolder, bool extended);

  // Fills the placeholders and runs; 6 without input files.
  int run() override;
  bool isFailure(int code) override;
};
