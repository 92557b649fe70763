// The stage's load and unload steps, and the record of what one
// translation unit makes, with its end.
#include "Converter/semantics/Translation.h"

#include <deque>
#include <vector>

#include "Converter/frontend/CellPool.h"
#include "Converter/frontend/Library.h"
#include "Converter/frontend/ParserNodes.h"
#include "Converter/semantics/DeclInfo.h"
#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/MemoTable.h"
#include "Converter/semantics/Match.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/Statements.h"
#include "Converter/semantics/TypeIndex.h"

namespace {

struct TranslationRecord {
  bool recording = false;  // false while the stage loads: load-time nodes stay
  // A node or two a source line: a vector doubled to twice what it holds
  // and held both arrays while it moved (32 + 16 MB at 100k lines); the
  // deque's blocks hold what is recorded and move nothing.
  std::deque<CpppAst*> nodes;
  std::vector<CpppSemContext*> contexts;
  int32_t generatedNumber = 0;
  int32_t anonymousUnionNumber = 0;  // "anonym_union_" and this
  uint32_t lateMembersStamp = 1;     // never reset: see lateMembersStamp()
  std::vector<CpppAst*> noDefaults;  // shared default-argument lists, by count
};

TranslationRecord& record() {
  static auto* r = new TranslationRecord;  // outlives the unload at exit
  return *r;
}

void resetPrimitive(CpppAst_Type_Primitive* type) {
  // Nothing derives from a primitive type at load; and what a unit marked
  // on one (the error mark of a refused type, the 405 marker of a return
  // type) is the unit's, so the next unit reports the same.
  type->firstDerived = nullptr;
  type->semError = false;
  if (type->marksIfAny()) type->marks().marker = 0;
}

// Deletes what the running translation made, newest first.
void releaseTranslation() {
  TranslationRecord& r = record();
  std::vector<CpppSemContext*> contexts;
  contexts.swap(r.contexts);
  for (CpppSemContext* context : contexts)
    if (CpppRegistry::isLive(context)) delete context;
  CpppScopeBindings::clearAll();
  CpppTypeIndex::clear();
  CpppTypes::forEachPrimitive(&resetPrimitive);
  std::deque<CpppAst*> nodes;
  nodes.swap(r.nodes);
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
    if (CpppRegistry::isLive(*it)) delete *it;
  // The unit's built-ins are gone with the nodes: so is every memo entry.
  CpppBuiltins::forgetUnitBuiltins();
  // The parse made its own operator-name nodes.
  CpppParserNodes::releaseOperatorNames();
  CpppTypes::pointerToVoid = nullptr;
  convertBuiltin() = nullptr;
  CpppObjectInfo::erasedPending() = 0;
  CpppTranslation::memberPointersUsed = false;
  CpppTranslation::pointerResultCallees = CpppTranslation::pointerResultCalleesAtLoad;
  CpppTranslation::globalInit = nullptr;
  CpppTranslation::globalDestr = nullptr;
  // The current token's position names one of the unit's records.
  cpppState().tokenPosition = CpppPosition();
  r.generatedNumber = 0;
  r.anonymousUnionNumber = 0;
  r.noDefaults.clear();  // deleted with the unit's nodes
}

void loadStage() {
  record().recording = false;
  CpppTypes::makePrimitiveTypes();
  cpppState().hooks.undefinedType = CpppTypes::undefinedType;
  CpppParserNodes::primitiveTypeHook = &CpppTypes::keywordType;
  CpppExpressions::installLiteralHooks();
  CpppStatements::installWrapHook();
  CpppScopes::installBindingHooks();
  CpppDeclSpecifiers::installHooks();
  record().recording = true;
  // The load-time nodes stay in the process's pools; each unit's nodes,
  // types, objects and scopes get pools of their own.
  CpppNodeCells::beginUnit();
}

void unloadStage() {
  releaseTranslation();
  CpppNodeCells::endUnit();
  record().recording = false;
  cpppState().hooks.undefinedType = nullptr;
  CpppExpressions::removeLiteralHooks();
  CpppDeclSpecifiers::removeHooks();
  CpppBuiltins::forgetAll();
  CpppTypes::forgetPrimitiveTypes();
  CpppTranslation::pointerResultCallees = CpppTranslation::pointerResultCalleesAtLoad = false;
  // The binding hooks stay: the identifier entries the registry deletes
  // after this step still destroy their tables through them.
}

}  // namespace

// The registration object; its name is what the link of every program asks
// for, so this file is always linked (see CMakeLists.txt).
extern "C" {
struct CpppStageRegistration {
  CpppStageRegistration() { CpppLibrary::registerStage(&loadStage, &unloadStage); }
};
CpppStageRegistration cppp_semantic_stage;
}

namespace CpppTranslation {

bool memberPointersUsed = false;
bool pointerResultCallees = false;
bool pointerResultCalleesAtLoad = false;  // made while the stage loaded: every unit may use them

void notePointerResultCallee(CpppTypeInfo* function) {
  const bool loading = !record().recording;
  if (!function || (pointerResultCallees && (!loading || pointerResultCalleesAtLoad))) return;
  function = function->stripRefAndQual();
  if (!function->isFunction()) return;
  CpppTypeInfo* result = function->baseType;
  if (!result || !(result->isReference() || result->stripRefAndQual()->kind == kTypePointer)) return;
  pointerResultCallees = true;
  if (loading) pointerResultCalleesAtLoad = true;
}
CpppAst_GlobalInit* globalInit = nullptr;
CpppAst_GlobalDestr* globalDestr = nullptr;

void noteNode(CpppAst* node) {
  if (record().recording) record().nodes.push_back(node);
}

void noteContext(CpppSemContext* context) {
  if (record().recording) record().contexts.push_back(context);
}

std::size_t nodeCount() { return record().nodes.size(); }

CpppAst* noDefaultArguments(int32_t count) {
  TranslationRecord& r = record();
  if (r.recording && count < static_cast<int32_t>(r.noDefaults.size()) && r.noDefaults[count])
    return r.noDefaults[count];
  // Without a position: the members that hold it keep their own lines.
  CpppMadeAt made{CpppPosition()};
  auto* list = new CpppAst_ExprList();
  for (int32_t i = 0; i < count; ++i) list->addSon(CpppSpec::emptyExpr);
  noteNode(list);
  if (!r.recording) return list;
  list->setShared();
  if (count >= static_cast<int32_t>(r.noDefaults.size())) r.noDefaults.resize(count + 1, nullptr);
  r.noDefaults[count] = list;
  return list;
}

CpppAst* keptDefaultArguments(CpppAst* list) {
  TranslationRecord& r = record();
  const int32_t count = list->sonCount();
  bool shareable = r.recording && !list->shared && !list->permanent &&
                   count < static_cast<int32_t>(r.noDefaults.size()) && r.noDefaults[count];
  for (int32_t i = 0; i < count && shareable; ++i) shareable = list->son(i) == CpppSpec::emptyExpr;
  if (!shareable) {
    noteNode(list);
    return list;
  }
  list->clearSons();
  delete list;
  return r.noDefaults[count];
}

bool isNoDefaultArguments(const CpppAst* list) {
  const TranslationRecord& r = record();
  if (!list || list == EMPTY || !r.recording) return false;
  const int32_t count = const_cast<CpppAst*>(list)->sonCount();
  return count < static_cast<int32_t>(r.noDefaults.size()) && r.noDefaults[count] == list;
}

int32_t nextGeneratedNumber() { return record().generatedNumber++; }

int32_t nextAnonymousUnionNumber() { return record().anonymousUnionNumber++; }

uint32_t lateMembersStamp() { return record().lateMembersStamp; }

void renewLateMembersStamp() { ++record().lateMembersStamp; }

}  // namespace CpppTranslation

namespace CpppSemantics {

void endTranslationUnit() {
  releaseTranslation();
  // The unit's pools go back to the system now, or with the tree's last
  // node when the holder releases the tree after this call.
  CpppNodeCells::beginUnit();
}

}  // namespace CpppSemantics
