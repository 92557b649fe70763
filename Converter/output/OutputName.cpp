// The one output-name assignment routine and the name node's use of it.
#include "Converter/output/OutputName.h"

#include "Converter/frontend/Nodes.h"

bool assignOutputNameOnce(CpppIdent& identifier, CpppName& declaredName, uint8_t& assigned, CpppName cName) {
  if (assigned) return false;
  declaredName.assignText(identifier.text());
  identifier.rebind(cName);
  assigned = 1;
  return true;
}

void CpppAst_SimpleName::assignOutputName(CpppName cName) {
  CpppNameExtras& fields = extras();
  assignOutputNameOnce(identifier, fields.outputName, fields.outputNameAssigned, cName);
}
