#include "Converter/semantics/GeneratedUses.h"

#include "Converter/semantics/Objects.h"

void CpppGeneratedUses::note(CpppObjectInfo* function) {
  if (!function) return;
  CpppObjectInfo* declared = function->finalSource();
  if (!declared || declared->kind != kObjectFunction) return;
  auto* fn = static_cast<CpppAst_Object_Function*>(declared);
  if (!fn->isGeneratedMember() || fn->neededInC) return;
  if (defining && defining != fn && !defining->neededInC) {
    uses_[defining].push_back(fn);
    return;
  }
  markNeeded(fn);
}

void CpppGeneratedUses::finish() {
  std::vector<CpppAst_Object_Function*> asked;
  for (const auto& entry : uses_)
    if (entry.first->helperRequests) asked.push_back(entry.first);
  for (CpppAst_Object_Function* fn : asked) markNeeded(fn);
}

void CpppGeneratedUses::markNeeded(CpppAst_Object_Function* function) {
  std::vector<CpppAst_Object_Function*> work{function};
  while (!work.empty()) {
    CpppAst_Object_Function* fn = work.back();
    work.pop_back();
    if (fn->neededInC) continue;
    fn->neededInC = 1;
    auto found = uses_.find(fn);
    if (found == uses_.end()) continue;
    for (CpppAst_Object_Function* used : found->second) work.push_back(used);
    uses_.erase(found);
  }
}
