#include "Converter/semantics/GeneratedUses.h"

#include <cstring>

#include "Converter/frontend/Nodes.h"
#include "Converter/semantics/Objects.h"

void CpppGeneratedUses::note(CpppObjectInfo* function) {
  if (!function) return;
  CpppObjectInfo* declared = function->finalSource();
  if (!declared || declared->kind != kObjectFunction) return;
  auto* fn = static_cast<CpppAst_Object_Function*>(declared);
  if (!fn->isGeneratedMember()) return;
  // The use may read the body (a generated member's definition asks
  // whether it does anything): it is made first, unless it is known to do
  // nothing, which leaves its calls out of the C.
  if (fn->definitionDeferred && !fn->doesNothing && context) defineDeferredMember(*context, fn);
  if (fn->neededInC) return;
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
  // A late definition has no uses of other generated members, so running
  // it asks for nothing more.
  if (context)
    for (CpppAst_Object_Function* fn : deferred_)
      if (fn->definitionDeferred && fn->writtenInC()) defineDeferredMember(*context, fn);
  deferred_.clear();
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

namespace {

// The function a call's callee names, through inherited members; null for
// a call through an expression.
CpppAst_Object_Function* namedFunction(CpppAst* callee) {
  if (!callee || callee == EMPTY) return nullptr;
  CpppObjectInfo* object = callee->asObjectInfo();
  if (!object) {
    CpppAst* referred = callee->getRefObject();
    object = referred && referred != EMPTY ? referred->asObjectInfo() : nullptr;
  }
  for (int32_t guard = 0; object && object->kind == kObjectInherited && guard < 4096; ++guard) {
    CpppObjectInfo* original = object->originalObject();
    object = original == object ? nullptr : original;
  }
  return object && object->kind == kObjectFunction ? static_cast<CpppAst_Object_Function*>(object) : nullptr;
}

}  // namespace

bool callDoesNothing(CpppAst* expression) {
  if (!expression || expression == EMPTY || std::strcmp(expression->kindName, "CallExpr") != 0) return false;
  auto* call = static_cast<CpppAst_CallExpr*>(expression);
  if (call->constructAsExpr || call->arrayCopy || call->sonCount() < 2) return false;
  CpppAst* first = call->son(0);
  bool parsed = first && first != EMPTY && std::strcmp(first->kindName, "OperatorName") == 0 && call->sonCount() == 3;
  CpppAst_Object_Function* function = namedFunction(parsed ? call->son(1) : first);
  return function && function->doesNothing;
}

bool statementsDoNothing(CpppAst* statements) {
  // A constructor's member and base constructions stand in a list of
  // their own inside its statements.
  std::vector<CpppAst*> lists{statements};
  while (!lists.empty()) {
    CpppAst* list = lists.back();
    lists.pop_back();
    if (!list || list == EMPTY) continue;
    for (int32_t i = 0; i < list->sonCount(); ++i) {
      CpppAst* statement = list->son(i);
      if (!statement || statement == EMPTY) continue;
      if (std::strcmp(statement->kindName, "StmtList") == 0) {
        lists.push_back(statement);
        continue;
      }
      if (std::strcmp(statement->kindName, "ExprStmt") != 0 || !callDoesNothing(statement->son(0))) return false;
    }
  }
  return true;
}
