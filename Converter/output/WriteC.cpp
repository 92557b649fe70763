// The generation entry and the prologue of every C file. The C file is
// written through a temporary file in its folder and renamed when the whole
// text is written, so a failed translation never leaves half a file; the
// tree is only asked to write itself when it carries no error.
#include <ostream>

#include "Converter/frontend/ParserNodes.h"
#include "Converter/frontend/TreeHolder.h"
#include "Converter/output/AtomicFile.h"
#include "Converter/output/CWriter.h"

void CpppAst::cOutput(CpppOutput& writer) { writer.writeNode(this); }

bool CpppParser::writeC(const std::string& fileName, std::string& error) {
  AtomicFile file(fileName);
  if (!file.open()) {
    error = file.error();
    return false;
  }
  {
    CpppOutput writer(file.stream());
    if (root) root->cOutput(writer);
  }
  if (!file.commit()) {
    error = file.error();
    return false;
  }
  return true;
}

// The prologue: the generated-code position starts at the end of the
// source, the file starts at line 1 of it, then the directives and
// declarations every C file needs, then the declarations.
void CpppAst_Program::cOutputNode(CpppOutput& out) {
  CpppOutputState& state = cpppOutputState();
  state.generatedPosition = CpppPosition::mostRecent();
  state.generatedThreshold = state.generatedPosition.line() + 1;
  if (!state.generatedPosition.empty()) out.syncPosition(CpppPosition(state.generatedPosition.file(), 1));
  if (CpppParserNodes::usesAsm) {
    // The directive must end its line, whatever the mode.
    out.writeRaw("#pragma src\n");
    out.currentPosition.nextLine();
    out.lastBlank = false;
    out.indentPending = true;
  }
  if (CpppParserNodes::usesNewDelete)
    out.writeTemplate("extern void xdata *malloc(unsigned int size);%nextern void free(void xdata *p);%n%n", this);
  out.writeTemplate("typedef int bool;%n%n", this);
  out.writeTemplate("%0", this);
}
