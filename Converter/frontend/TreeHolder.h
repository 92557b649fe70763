// CpppParser as the tree holder of a translation unit: it owns the root of
// the tree, releases it, tells whether it is usable, and writes the two
// inspection dumps. The text dump lists one line per node, indented by
// depth; a subtree reached a second time within one dump shows a "* "
// marker instead of its sons (each dump has its own pass number, so no
// clearing is needed between text dumps). The HTML dump writes one section
// per node, headed by its anchor and listing links to its sons; a flag per
// node keeps a shared subtree to one section until clearDumpMarks.
//
// Nodes are identified by their address, or, with the library's stable-id
// switch on, by their creation number, so that dumps can be compared.
#pragma once

#include <iosfwd>
#include <string>

class CpppAst;
class CpppDiagSink;
class CpppTokenBuffer;

class CpppParser {
 public:
  // --- one parse of a preprocessed source (Parser.h) ---
  static bool begin(CpppDiagSink sink, const char* fileName, int descriptor);
  static void beginText(CpppDiagSink sink, const std::string& text, const char* fileName);
  static int parse();
  static void end();
  // Whether memory ran out since begin: a node the grammar could not make
  // was left out (what was parsed is not the source), or the parse was
  // abandoned for it.
  static bool ranOutOfMemory();
  static int parseFile(CpppParser& holder, CpppDiagSink sink, const char* fileName, int descriptor = -1);
  static int parseText(CpppParser& holder, CpppDiagSink sink, const std::string& text, const char* fileName);
  static CpppTokenBuffer& tokenBuffer();
  // A new set of the permanent operator-name nodes (ParserNodes.h).
  static void makeOperatorNames();
  // The engine's token source and its syntax message (ParserEngine.h).
  static int nextToken();
  static void reportSyntaxError(const char* message);

  // --- the semantic pass over the tree (the semantic stage defines it) ---
  // Makes the pass's context for the sink and walks the root, if any, with
  // the "Sem Process:: " trace when asked; true unless the root ends marked.
  bool semanticPass(CpppDiagSink sink, bool trace);

  // --- the C file (the C writer defines it) ---
  // Writes the C text of the tree to the file through a temporary file
  // renamed when complete; false with the reason ("NAME: why") when the
  // file cannot be written, and the old file, if any, as it was.
  bool writeC(const std::string& fileName, std::string& error);

  // --- the tree of the translation unit ---
  void dumpText(std::ostream& out);
  void dumpHtml(std::ostream& out);
  void clearDumpMarks();
  void releaseTree();
  bool hasErrors() const { return hasErrors(this); }
  // True when there is no holder or no root, or the root carries the error
  // or the semantic-error flag.
  static bool hasErrors(const CpppParser* holder);

  CpppAst* root = nullptr;
};

// The dumps of any subtree (the holder's dumps apply them to the root). The
// text dump's annotate, when given, adds to the end of each node's line; a
// son that `hidden` answers true for is left out with its subtree.
void dumpTreeText(std::ostream& out, CpppAst* node, int depth, int pass,
                  void (*annotate)(std::ostream& out, CpppAst* node) = nullptr,
                  bool (*hidden)(CpppAst* node) = nullptr);
void dumpTreeHtml(std::ostream& out, CpppAst* node);
void clearTreeDumpMarks(CpppAst* node);
