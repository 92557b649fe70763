// CAbsRewriter: one rewrite of one absolute file. The input is read whole,
// each record is handled as its pass says, and the new file is built in
// memory; the caller of Run decides where it goes.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rewriter/FixLine.h"
#include "rewriter/SafeReplace.h"

class CAbsRewriter {
 public:
  enum class Pass { Plain, Table, Module };  // P, T, M

  CAbsRewriter(std::string inputPath, Pass pass);

  void AddKnownNames(const std::vector<std::string>& names);
  void AddFixLines(const std::list<CFixLine>& tables);

  // Reads the input and rewrites it into Output(); 1 on success, 0 when the
  // file is missing or a record cannot be read.
  int Run();
  const std::vector<uint8_t>& Output() const { return output_; }
  // The fix-line files pass M consumed; to be deleted once the rewritten
  // file has replaced the input.
  const std::vector<std::string>& ConsumedFixFiles() const { return consumed_; }
  unsigned InputMode() const { return inputMode_; }

  // Exposed for the tests of the decisions.
  std::string RestoreSymbolName(std::string_view name);
  std::string RestoreScopeName(std::string_view name) const;

 private:
  struct Record {
    uint8_t type;
    std::string_view payload;  // without the checksum
    std::string_view whole;    // header, payload and checksum as read
  };
  enum class Outcome { Unchanged, Dropped, Rebuilt };

  Outcome Handle(const Record& record, std::vector<uint8_t>& rebuilt, uint8_t& type);
  void Emit(uint8_t type, const std::vector<uint8_t>& payload, std::string_view whole);
  void AfterModuleBegin(std::string_view moduleName);
  void WriteSourceName(const std::string& name);
  bool SourceNameMatches(std::string_view name) const;
  bool ReadFixFile(const std::string& path);

  Outcome ProcedureName(const Record& record, std::vector<uint8_t>& out);
  Outcome SymbolNames(const Record& record, bool extendedInput, std::vector<uint8_t>& out);
  Outcome LineNumbers(const Record& record, std::vector<uint8_t>& out);
  Outcome TypeNames(const Record& record, std::vector<uint8_t>& out);
  Outcome SourceList(const Record& record, std::vector<uint8_t>& out);
  void ModuleSourceListFiles(const Record& record, bool& lastRead);
  bool Demangled(std::string_view name, std::string& text) const;

  std::string inputPath_;
  Pass pass_;
  FolderIndex inputFolder_;  // where pass M finds fix-line files
  unsigned inputMode_ = 0644;
  std::vector<uint8_t> output_;

  // Known names by their case-folded text. Restoration only ever takes the
  // first spelling of a folded text, so that is the one kept.
  std::unordered_map<std::string, std::string> known_;

  std::vector<std::string> sources_;  // the EC++ source list
  std::list<CFixLine> fixLines_;
  std::vector<std::string> consumed_;
  const CFixLine* chosen_ = nullptr;  // the table of the current module
  int32_t lastKept_ = 0;               // the last line number kept by renumbering
};
