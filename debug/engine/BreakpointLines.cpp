// TDebugClass: the breakpoint manager's line-table slots. A line breakpoint
// keeps a pointer into the loaded tables; the generation tells the manager
// when the tables were loaded again or deleted, and the module name and
// line number find the record again in the new tables.
#include "debug/engine/DebugClass.h"

uint32_t TDebugClass::GetLineTablesGeneration() { return lineGeneration_; }

int TDebugClass::IsLineOfProgram(const TLineElement* line) {
  if (line == nullptr || sld_ == nullptr || sld_->Lines() == nullptr) return 0;
  // The records of one address lie side by side in address order.
  TLineElement* at = sld_->FindLineAddress(line->address);
  if (at == nullptr || at->address != line->address) return 0;
  while (at->prevAddress != nullptr && at->prevAddress->address == line->address) at = at->prevAddress;
  for (; at != nullptr && at->address == line->address; at = at->nextAddress)
    if (at == line) return 1;
  return 0;
}

TLineElement* TDebugClass::FindModuleLine(const std::string& module, unsigned short line) {
  if (sld_ == nullptr || !sld_->IsSLDExist()) return nullptr;
  const unsigned short id = sld_->FindModuleID(module.c_str());
  if (sld_->SetCurrentModule(id) == nullptr) return nullptr;
  return sld_->FindLineInModule(line, 1);
}
