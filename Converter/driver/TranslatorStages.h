// The seam between the translator main and the stages built after it: the
// semantic pass with its tables, the C writer and the class browse file.
// Each stage fills in its entries when its library is loaded; an entry left
// empty is a stage that is not built, and a source that needs it fails with
// an error record naming it, so no source counts as translated without its
// C file.
#pragma once

#include <string>

class CpppParser;
class CpppDiagSink;

struct TranslatorStages {
  // CpppMemoTable::reset with the given capacity, before each parse.
  void (*resetMemoTable)(int capacity) = nullptr;
  // Clears the once-per-unit flag of the predefined declarations.
  void (*clearPredefinedDeclarations)() = nullptr;
  // CpppParser::semanticPass (sink, trace).
  void (*semanticPass)(CpppParser& parser, CpppDiagSink sink, bool trace) = nullptr;
  // CpppParser::writeC (file name): false with the reason ("NAME: why")
  // when the file cannot be written.
  bool (*writeC)(CpppParser& parser, const std::string& fileName, std::string& error) = nullptr;
  // writeBrowseFile (output base): false with the reason when the file
  // cannot be written.
  bool (*writeBrowseFile)(const std::string& outputBase, std::string& error) = nullptr;
  // CpppSemantics::endTranslationUnit, after the tree is released.
  void (*endTranslationUnit)() = nullptr;
};

// The process-wide stage table, holding the stages this build has.
TranslatorStages& translatorStages();

// The text of the error record for a stage that is not built.
std::string stageNotBuilt(const char* stage);
