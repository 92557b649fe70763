// The Keil C51 compiler "c51.exe" and the Raisonance RC51 compiler
// "rc51.exe", which takes the same controls. Both compile one C file per
// run: the source, then the fixed controls ("DEFINE(", "PAGEWIDTH(",
// "PAGELENGTH("), then the file's own ("OBJECT(", "PR(" and "CODE" with a
// listing), then what `run` adds: "NOPRINT" (translated sources without a
// listing) and "WARNINGLEVEL(0)" (translated sources), and the include
// control with every folder.
//
// The compiler runs with its output and error on a pipe of its own. What it
// writes goes on to this process's standard output unchanged, and its
// message lines ("*** ERROR C141 IN LINE 7 OF MAIN.C: ...", "*** WARNING",
// "*** FATAL ERROR") become records of the translator's message list; output
// that holds "C500" gives one more error record with the whole output. With
// a listing, the code part of the compiler's own listing is appended to the
// listing file of the source.
#pragma once

#include <string>

#include "Converter/driver/Compiler8051.h"

class C51FamilyCompiler : public Compiler8051 {
 public:
  // The piped run; returns the exit code, or kPipeFailure when the pipe
  // cannot be set up (nothing is started then).
  int run() override;
  // A failure above 1, and a run that could not set up its pipe.
  bool isFailure(int code) override;
  // Appends "OBJECT(" + the quoted file + ")".
  void setOutputFile(const std::string& file) override;
  // Appends the compiler listing's code part to the listing file.
  void postProcessListing() override;
  // The listing file in the output folder, the compiler's own beside the C
  // file, and "PR(" with it and "CODE".
  void setListing(const std::string& baseName, const std::string& cFile) override;
  void addDefine(const std::string& definition) override;
  void setPageWidth(const std::string& number) override;
  void setPageLength(const std::string& number) override;

  static constexpr int kPipeFailure = -1;  // `run` could not set up its pipe

  // Heading of the compiler listing's code part, where the merge begins.
  const std::string listingMarker = "ASSEMBLY LISTING OF GENERATED OBJECT CODE";

 protected:
  C51FamilyCompiler(const std::string& name, const std::string& searchFolder);
  // The folder the not-found message names; empty for none.
  virtual std::string notFoundFolder() const { return {}; }

 private:
  std::string notFoundText() const;
};

class C51Compiler : public C51FamilyCompiler {
 public:
  explicit C51Compiler(const std::string& searchFolder);
  // Appends "INCDIR(" with the folders when there are any.
  void emitIncludeDirs() override;

  const std::string searchFolder;  // where the program was looked for first

 protected:
  std::string notFoundFolder() const override { return searchFolder; }
};

class RC51Compiler : public C51FamilyCompiler {
 public:
  explicit RC51Compiler(const std::string& searchFolder);
  // Appends "PATHINCLUDE(" with the folders when there are any.
  void emitIncludeDirs() override;
  // Rejects the user's listing and include controls, which the tool sets
  // itself: PRINT, PR, NOPRINT, NOPR, PREPRINT, PP, SRC, PATHINCLUDE, PIN in
  // any letter case, with or without an argument in parentheses.
  bool filterArgument(const std::string& argument) override;
};
