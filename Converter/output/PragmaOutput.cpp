// The C text of the directives an EC++ source carries for the back end:
// "#pragma" lines with their control words, inline assembler (written as
// a "#pragma asm" ... "#pragma endasm" block) and the lines of a
// "#pragma C" region, which reach the C file unchanged.
//
// Each routine first synchronises to the node's source line, so that the
// directive lands there, and switches line mapping off where a directive
// must end its line or a text must go out verbatim: while mapping is off,
// "%n" breaks the line and text nodes are written unquoted. The writer's
// later synchronisations account for the lines these routines add.
//
// A pragma of a statement list (marked by the semantic stage) is written
// once, in the statement pass; assembler there and in the file's
// declaration list (a file-level "asm" block reaches the C file where it
// stood). Nothing is written by the scanning writer.
//
// The lines of an assembler block and of a C region are written one step
// each, every step queuing the next, so that a block of any length keeps
// the writer's work stack short.
#include <string_view>

#include "Converter/frontend/Nodes.h"
#include "Converter/output/CWriter.h"

namespace {

// How a pragma kind writes its arguments.
enum class PragmaForm {
  ArgumentList,      // "#pragma word(a,b)", or "#pragma word" without arguments
  PassedOn,          // "#pragma word" and the rest of its line, verbatim
  VerbatimArgument,  // "#pragma word(x)" with x as written
  OneOrTwo,          // "#pragma word(level)" or "#pragma word(level,x)", x as written
};

struct PragmaKind {
  std::string_view kind;
  PragmaForm form;
};

constexpr PragmaKind kPragmaKinds[] = {
    {"Pragma", PragmaForm::ArgumentList},
    {"IllegalPragmaC", PragmaForm::ArgumentList},
    {"PragmaCNotBegun", PragmaForm::ArgumentList},
    {"FFPragma", PragmaForm::ArgumentList},
    {"IVPragma", PragmaForm::ArgumentList},
    {"MAXARGSPragma", PragmaForm::ArgumentList},
    {"PLPragma", PragmaForm::ArgumentList},
    {"PWPragma", PragmaForm::ArgumentList},
    {"WARNINGLEVELPragma", PragmaForm::ArgumentList},
    {"UnknownPragma", PragmaForm::PassedOn},
    {"FilePragma", PragmaForm::VerbatimArgument},
    {"ROMPragma", PragmaForm::VerbatimArgument},
    {"OTPragma", PragmaForm::OneOrTwo},
};

PragmaForm formOf(std::string_view kind) {
  for (const PragmaKind& entry : kPragmaKinds)
    if (entry.kind == kind) return entry.form;
  return PragmaForm::ArgumentList;
}

// Field changes go through then(), so they follow the sons queued before.
void setLineMapping(CpppOutput& out, bool on) {
  out.then([on](CpppOutput& o) { o.lineMapping = on; });
}

void setOutsideAssembler(CpppOutput& out, bool outside) {
  out.then([outside](CpppOutput& o) { o.outsideAssembler = outside; });
}

// Writes the sons of `node` from `index` on through their own cOutputNode,
// each preceded (lineBefore) or followed by a line break; one step per son.
void writeLines(CpppOutput& out, CpppAst* node, int32_t index, bool lineBefore) {
  if (index >= node->sonCount()) return;
  if (lineBefore) out.newLine();
  node->son(index)->cOutputNode(out);
  if (!lineBefore) out.newLine();
  out.then([node, index, lineBefore](CpppOutput& o) { writeLines(o, node, index + 1, lineBefore); });
}

void startLines(CpppOutput& out, CpppAst* node, bool lineBefore) {
  out.then([node, lineBefore](CpppOutput& o) { writeLines(o, node, 0, lineBefore); });
}

// A directive must begin its line: the line is broken when text stands on
// it already. (After a synchronisation that moved to the node's line the
// directive takes that line, so the lines behind it stay in step.)
void startDirectiveLine(CpppOutput& out) {
  out.then([](CpppOutput& o) {
    if (o.atLineStart()) return;
    bool mapping = o.lineMapping;
    o.lineMapping = false;
    o.newLine();
    o.lineMapping = mapping;
  });
}

// Ends the directive's line; line mapping is on afterwards.
void endDirectiveLine(CpppOutput& out) {
  setLineMapping(out, false);
  out.newLine();
  setLineMapping(out, true);
}

// A directive that had to break a line, or a block that took more lines
// than its source, leaves the C file behind its source: a synchronisation
// to the line after the node puts the text that follows back on its line
// (nothing is written when the lines are in step). `last` is the node's
// last source line.
void syncBehind(CpppOutput& out, const CpppPosition& last) {
  CpppPosition next = last;
  next.nextLine();
  out.syncPosition(next);
}

// "#pragma endasm" on a line of its own, the line ended.
void writeEndAsm(CpppOutput& out, CpppAst* node) {
  startDirectiveLine(out);
  out.writeTemplate("%T#pragma endasm", node);
  endDirectiveLine(out);
}

// Assembler is written in a function's statement pass and at file level;
// the other passes of a function body skip it, so it goes out once.
bool writesAssembler(const CpppOutput& out) {
  return out.typeMode != 1 &&
         (out.statementMode == kStatementInitialise || out.statementMode == kStatementDeclList);
}

}  // namespace

// ---------------------------------------------------------------- assembler

void CpppAst_AsmDeclList::cOutputNode(CpppOutput& out) {
  if (!writesAssembler(out)) return;
  out.syncPosition(beginPosition());
  startDirectiveLine(out);
  out.writeTemplate("#pragma asm%t", this);
  setOutsideAssembler(out, false);
  setLineMapping(out, false);
  // Each line of the block on a line of its own, verbatim.
  startLines(out, this, true);
  if (sonCount() > 0) out.newLine();
  writeEndAsm(out, this);
  setOutsideAssembler(out, true);
  syncBehind(out, endPosition());
}

void CpppAst_AsmDecl::cOutputNode(CpppOutput& out) {
  if (!writesAssembler(out)) return;
  if (!out.outsideAssembler) {
    out.writeNode(son(0));
    return;
  }
  // A declaration on its own is a block of one line.
  out.syncPosition(beginPosition());
  startDirectiveLine(out);
  out.writeTemplate("#pragma asm%t", this);
  setLineMapping(out, false);
  out.newLine();
  out.writeNode(son(0));
  out.newLine();
  writeEndAsm(out, this);
  syncBehind(out, endPosition());
}

// ---------------------------------------------------------------- C regions

void CpppAst_PragmaCLines::cOutputNode(CpppOutput& out) {
  if (out.typeMode == 1 || out.statementMode == kStatementInitialise) return;
  out.syncPosition(beginPosition());
  setLineMapping(out, false);
  startLines(out, this, false);
  setLineMapping(out, true);
  syncBehind(out, endPosition());
}

void CpppAst_PragmaCLine::cOutputNode(CpppOutput& out) {
  if (out.typeMode == 1 || out.statementMode == kStatementInitialise) return;
  out.syncPosition(beginPosition());
  setLineMapping(out, false);
  out.writeNode(son(0));
  setLineMapping(out, true);
}

// ---------------------------------------------------------------- pragmas

void CpppAst_Pragma::cOutputNode(CpppOutput& out) {
  if (out.typeMode == 1) return;
  if (isOutsideFileScope() && out.statementMode != kStatementInitialise) return;
  out.syncPosition(beginPosition());
  startDirectiveLine(out);
  const std::string word = pragmaWord.text();
  switch (formOf(kindName.c_str())) {
    case PragmaForm::ArgumentList:
      out.writeText("#pragma " + word);
      if (sonCount() > 0) {
        out.writeText("(");
        for (int32_t i = 0; i < sonCount(); ++i) {
          if (i > 0) out.writeText(",");
          out.writeNode(son(i));
        }
        out.writeText(")");
      }
      break;
    case PragmaForm::PassedOn:
      setLineMapping(out, false);
      out.writeText("#pragma " + word);
      if (sonCount() > 1) out.writeNode(son(1));
      break;
    case PragmaForm::VerbatimArgument:
      out.writeText("#pragma " + word + "(");
      setLineMapping(out, false);
      out.writeNode(son(0));
      out.writeText(")");
      break;
    case PragmaForm::OneOrTwo:
      out.writeText("#pragma " + word + "(");
      out.writeNode(son(0));
      if (sonCount() > 1) {
        out.writeText(",");
        setLineMapping(out, false);
        out.writeNode(son(1));
      }
      out.writeText(")");
      break;
  }
  // The directive ends its line, whatever the form.
  endDirectiveLine(out);
  // A pragma's end lies on the line its line end brought.
  syncBehind(out, beginPosition());
}
