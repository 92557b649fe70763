// The linkers and librarians of the Keil and Raisonance 8051 tool chains.
// Each is run once per compilation; its two placeholder arguments, right
// after the program path, become the inputs and the output directive:
//   linker:         "a.OBJ","b.OBJ"            " TO \"prog\""
//   Keil librarian: TRANSFER "a.OBJ","b.OBJ"   " TO \"x.LIB\""
//   RC51 librarian: ADD "a.OBJ","b.OBJ"        " TO \"x.LIB\"" (after a
//                   run with "CREATE" and the library name)
// The linkers get the inherited environment with "c51lib=" set to the first
// library folder, when one is known.
#pragma once

#include <string>

#include "Converter/driver/LinkTools.h"

class KeilLinker : public LinkerTool {
 public:
  // "lx51.exe" with the extended flag, else "bl51.exe".
  KeilLinker(const std::string& searchFolder, bool extended);

  // Fills the placeholders and runs; 6 without input files.
  int run() override;
  bool isFailure(int code) override;

 protected:
  KeilLinker(const char* program, const std::string& searchFolder);
};

// The RC51 linker is "lx51.exe" of that tool chain, run as the Keil linker.
class RC51Linker : public KeilLinker {
 public:
  // The driver always sets the extended flag; the program is lx51.exe.
  RC51Linker(const std::string& searchFolder, bool extended);
};

class KeilLibrarian : public LibrarianTool {
 public:
  // "libx51.exe" with the extended flag, else "lib51.exe".
  KeilLibrarian(const std::string& searchFolder, bool extended);

  // Fills the placeholders and runs; 7 without input files.
  int run() override;
  bool isFailure(int code) override;
  // Every option the user gives is rejected.
  bool filterArgument(const std::string& argument) override;
};

class RC51Librarian : public LibrarianTool {
 public:
  explicit RC51Librarian(const std::string& searchFolder);

  // Creates the empty library, then adds the objects: 9 when the creation
  // cannot be run (its reason on standard error), 7 when it fails or there
  // is no input file, else the exit code of the adding run.
  int run() override;
  bool isFailure(int code) override;
  bool filterArgument(const std::string& argument) override;

  static constexpr int kCreateErrorResult = 9;  // the creation threw
};
