// The abstract linker and librarian. Both collect input files (each kept in
// double quotes, the form the Windows tool chains read), library folders and
// an output name, and run once after every source is compiled. The 8051 tool
// chains put two placeholder arguments right after the program path and
// replace them in `run` with the joined inputs and the output directive, so
// the inputs always stand first whatever the driver adds later.
#pragma once

#include <string>
#include <vector>

#include "Converter/driver/BackEndTool.h"

// What the linker and the librarian share.
class LinkStepTool : public BackEndTool {
 public:
  // Appends the file name in double quotes.
  void addInputFile(const std::string& file);
  void addLibraryPath(const std::string& folders);
  void setOutputName(const std::string& name);

  const std::vector<std::string>& getInputFiles() const { return inputFiles; }
  const std::vector<std::string>& getLibraryPaths() const { return libraryPaths; }
  const std::string& getOutputName() const { return outputName; }

  static constexpr const char* kInputPlaceholder = "INPUT_FILES_LIST_RESERVED";
  static constexpr const char* kOutputPlaceholder = "OUTPUT_DIRECTIVE_RESERVED";

 protected:
  LinkStepTool() = default;
  // Appends the two placeholders and records where they stand.
  void addPlaceholders();
  // Puts the joined inputs and the output directive in their places.
  void fillPlaceholders(const std::string& inputs, const std::string& outputDirective);
  // With no input file: says so on standard output and returns true; the
  // caller then returns its result without starting anything.
  bool reportNoInputs() const;
  // The input files without the double quotes that `addInputFile` added.
  std::vector<std::string> bareInputFiles() const;
  // The quoted input files joined with `separator`, in their order.
  std::string joinedInputs(const std::string& separator) const;
  // " TO " and the output name in double quotes, the 8051 tools' output
  // directive (its leading blank is part of it).
  std::string outputDirective() const;

  std::vector<std::string> inputFiles;    // quoted input file names, in order
  std::vector<std::string> libraryPaths;  // library folders
  std::string outputName;                 // library or program to write
  size_t inputPlaceholder = kNoMark;      // index of the input placeholder
  size_t outputPlaceholder = kNoMark;     // index of the output placeholder
};

class LinkerTool : public LinkStepTool {
 public:
  static constexpr int kNoInputResult = 6;  // `run` without input files

 protected:
  LinkerTool() = default;
};

class LibrarianTool : public LinkStepTool {
 public:
  static constexpr int kNoInputResult = 7;  // `run` without input files

  // Deletes `outputName` (a missing file is no error) and runs the program
  // with "CREATE" and the output name; returns its exit code.
  int createLibrary();

 protected:
  LibrarianTool() = default;
};
