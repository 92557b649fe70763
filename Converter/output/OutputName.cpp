// The one output-name assignment routine and the name node's use of it.
#include "Converter/output/OutputName.h"

#include <cstring>

#include "Converter/frontend/Nodes.h"

bool assignOutputNameOnce(CpppIdent& identifier, CpppName& declaredName, uint8_t& assigned, CpppName cName) {
  if (assigned) return false;
  // The declared name and a C name of the same text share the spelling's
  // record: a copy of each was most of what writing a unit's C kept.
  if (const CpppName* spelling = identifier.spelling()) {
    declaredName = *spelling;
    if (std::strcmp(cName.text(), spelling->text()) == 0) cName = *spelling;
  } else {
    declaredName.assignText(identifier.text());
  }
  identifier.rebind(cName);
  assigned = 1;
  return true;
}

void CpppAst_SimpleName::assignOutputName(CpppName cName) {
  CpppNameExtras& fields = extras();
  assignOutputNameOnce(identifier, fields.outputName, fields.outputNameAssigned, cName);
}
