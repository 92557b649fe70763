// The pragma and assembler nodes the parser puts into declaration lists:
// their checks before the sons are walked and what stays in the rebuilt
// list.
//
// Every pragma outside the file scope gets the outside-file-scope mark,
// whatever its kind: the C writer writes a marked pragma once, in the
// statement pass of its statement list, and an unmarked one in both passes.
#include <strings.h>

#include <string_view>

#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"

namespace {

// A pragma whose first parameter must lie in a range (both bounds count).
struct PragmaRange {
  std::string_view kind;
  const char* shortName;
  int32_t low, high;
  int32_t message;
};

constexpr PragmaRange kRanges[] = {
    {"FFPragma", "FF", 0, 7, 101},
    {"OTPragma", "OT", 0, 9, 100},
    {"PWPragma", "PW", 78, 132, 100},
    {"WARNINGLEVELPragma", "WARNINGLEVEL", 0, 2, 100},
};

bool inFileScope(const CpppSemContext& context) {
  return context.currentScope && context.currentScope->kind == kScopeFile;
}

}  // namespace

void CpppAst_Pragma::semPreAction(CpppSemContext& context) {
  std::string_view kind = kindName.c_str();
  if (!inFileScope(context)) pragmaFlags[1] = 1;
  if (kind == "Pragma" || kind == "FilePragma") return;
  if (kind == "UnknownPragma") {
    // The word as written on its line: a pragma without a word takes the
    // line end as its word, which the message must not carry.
    std::string word = pragmaWord.text();
    word = word.substr(0, word.find_first_of("\r\n"));
    context.report(this, formatMessage(102, word));
    return;
  }
  if (kind == "IllegalPragmaC") {
    context.report(this, formatMessage(500));
    return;
  }
  if (kind == "PragmaCNotBegun") {
    context.report(this, formatMessage(501));
    return;
  }
  for (const PragmaRange& range : kRanges) {
    if (kind != range.kind) continue;
    int32_t value = 0;
    // The parser only builds these with an integer literal first.
    if (sonCount() == 0 || !son(0)->getIntConstant(value)) return;
    if (value < range.low || value > range.high) {
      pragmaFlags[0] = 1;
      context.report(this, formatMessage(range.message, range.shortName, range.low, range.high));
    }
    return;
  }
}

// A kept pragma stands in its declaration list; "disable" applies to the
// next function head whether or not the pragma is kept.
void CpppAst_Pragma::semPostAction(CpppSemContext& context) {
  std::string_view kind = kindName.c_str();
  if (kind == "IllegalPragmaC" || kind == "PragmaCNotBegun") return;
  if (kind == "UnknownPragma") {
    context.addUnique(this);
    return;
  }
  if (!isDiscarded()) context.addUnique(this);
  if (strcasecmp(pragmaWord.text(), "disable") == 0) context.pendingPragmaFlag = true;
}

// C lines are only allowed where the C file has file scope; the error has
// no catalogue number.
void CpppAst_PragmaCLines::semPreAction(CpppSemContext& context) {
  if (inFileScope(context)) return;
  CpppDiagSink sink = context.sink;
  sink.atNode(this, 3) << "'#pragma C' directive cannot be used out of global scope" << endMessage;
  markSemError();
  cpppState().translationError = true;
}

void CpppAst_PragmaCLines::semPostAction(CpppSemContext& context) { context.addUnique(this); }

// Assembler text stands where it was declared: alone in its declaration
// list or statement, or as a line of its assembler block.
void CpppAst_AsmDecl::semPostAction(CpppSemContext& context) { context.addUnique(this); }
