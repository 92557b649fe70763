// Switch statements with their case and default labels, labelled
// statements and goto. The case values of a switch are kept in a set and
// the labels of a function body in maps by identifier, so a switch of many
// cases and a body of many labels are checked in linear time.
#include <string_view>
#include <utility>
#include <vector>

#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/ResolveRequest.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/Statements.h"
#include "Converter/semantics/TypeInfo.h"

namespace {

bool marked(CpppAst* node) { return node->semError || node->error; }

bool isSimpleName(CpppAst* node) { return node->kindName == std::string_view("SimpleName"); }

// A case or default label jumps past the initialization of every object of
// the current scope declared with an initializer: one message per object.
void reportSkippedInitializations(CpppSemContext& context, CpppAst* label, int number) {
  CpppScope* scope = context.currentScope;
  if (!scope) return;
  for (int32_t i = 1; i < scope->sonCount(); ++i) {
    CpppObjectInfo* object = scope->son(i)->asObjectInfo();
    if (!object || !object->hasInitializer()) continue;
    context.report(label, formatMessage(number, object->identifier.text()));
  }
}

// The point of a goto or label: the live destructions, and the scopes
// around it with their object counts, innermost first.
CpppSemContext::JumpPoint jumpPoint(CpppSemContext& context, CpppAst* jump) {
  CpppSemContext::JumpPoint point;
  point.jump = jump;
  CpppRefList live = context.liveDestructions;
  CpppRefListIter it;
  for (it.start(live); it.valid(); it.next()) point.live.push_back(it.current());
  for (CpppScope* s = context.currentScope; s && (s->kind == kScopeBlock || s->kind == kScopeFunction); s = s->parent)
    point.scopes.emplace_back(s, s->sonCount());
  return point;
}

size_t commonLive(const std::vector<CpppAst*>& a, const std::vector<CpppAst*>& b) {
  size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return n;
}

// Whether a class's default construction and destruction are both the
// generated ones of a class of scalars (its base, if any, one too): an
// object of it declared without an initializer may be jumped past, as a
// plain C struct may.
bool constructedAndEndedTrivially(CpppTypeInfo* type) {
  if (type->kind != kTypeClass) return false;
  auto* cls = static_cast<CpppAst_Type_Class*>(type);
  return cls->membersDefinedLate && cls->generatedDefaultConstructor && cls->generatedDestructor;
}

// An object that a jump may not pass: one with an initializer or one that
// its block's end destroys (or whose declaration constructs it), but for a
// class of scalars without an initializer.
bool needsItsDeclaration(CpppObjectInfo* object) {
  if (!object || object->kind != kObjectVariable || object->storageClass() == CpppSpec::storageStatic ||
      object->storageClass() == CpppSpec::storageExtern)
    return false;
  if (object->hasInitializer()) return true;
  CpppTypeInfo* type = object->type ? object->type->removeQualifier() : nullptr;
  int32_t count = 1;
  CpppTypeInfo* element = nullptr;
  if (type && type->isFixedArray() && type->fixedArrayClassElement(count, element)) type = element;
  if (!type || type->isReference() || !type->isClassOrUnion() || constructedAndEndedTrivially(type)) return false;
  return type->classScope() && type->classScope()->destructor();
}

// A forward goto reaching its label: every object declared between them in
// the blocks the jump enters is an error; the objects of the blocks it
// leaves are destroyed before it jumps.
void settleForwardGoto(CpppSemContext& context, const CpppSemContext::JumpPoint& jump,
                       const CpppSemContext::JumpPoint& label) {
  for (CpppScope* s = context.currentScope; s && (s->kind == kScopeBlock || s->kind == kScopeFunction);
       s = s->parent) {
    int32_t from = 1;
    bool common = false;
    for (const auto& [scope, count] : jump.scopes)
      if (scope == s) {
        from = count;
        common = true;
        break;
      }
    for (int32_t i = from; i < s->sonCount(); ++i) {
      CpppObjectInfo* object = s->son(i)->asObjectInfo();
      if (!needsItsDeclaration(object)) continue;
      CpppDiagSink sink = context.sink;
      sink.atNode(jump.jump, 3);
      sink << "initialization of `" << object->identifier.text() << "' is skipped by 'goto'" << endMessage;
      cpppState().translationError = true;
      jump.jump->markSemError();
    }
    if (common) break;
  }
  CpppStatements::destroyBeforeJump(jump.jump, jump.live, commonLive(jump.live, label.live));
}

}  // namespace

// ---------------------------------------------------------------- switch

void CpppAst_SwitchStmt::semPreAction(CpppSemContext& context) {
  ++context.breakDepth;
  context.breakTargets.push_back(context.liveDestructions.count);
  context.pushTemporaries();
  savedSwitchType = context.switchType;
  context.switchType = CpppTypes::undefinedType;
  savedCaseValues.deepCopy(context.caseValues);
  context.caseValues = CpppRefList();
  savedDefaultSeen = context.defaultSeen;
  context.defaultSeen = false;
  context.caseValueSets.emplace_back();
  context.switchLabelTypes.push_back(nullptr);
}

void CpppAst_SwitchStmt::semPostAction(CpppSemContext& context) {
  context.switchType = savedSwitchType;
  context.caseValues = savedCaseValues;
  savedCaseValues = CpppRefList();
  context.defaultSeen = savedDefaultSeen;
  if (!context.caseValueSets.empty()) context.caseValueSets.pop_back();
  if (!context.switchLabelTypes.empty()) context.switchLabelTypes.pop_back();
  semWrapTemporaries(context);
  if (!context.breakTargets.empty()) context.breakTargets.pop_back();
  --context.breakDepth;
}

void CpppAst_SwitchExpr::semPostAction(CpppSemContext& context) {
  context.switchType = convertSon(0, CpppTypes::intType, context);
  CpppTypeInfo* written = son(0)->stripCasts()->semExprType();
  if (!written) written = CpppTypes::undefinedType;
  CpppTypeInfo* plain = written->stripRefAndQual();
  if (plain->isIntegral() && !context.switchLabelTypes.empty())
    context.switchLabelTypes.back() = plain->isEnum() ? CpppTypes::intType : plain->integralPromotion();
  if (!plain->isIntegral()) {
    if (!CpppTypeInfo::isUndefined(plain)) {
      context.report(this, formatMessage(413, written->messageText()));
    } else {
      markSemError();
    }
  }
  // The labels of a broken switch are still checked, against int.
  if (CpppTypeInfo::isUndefined(context.switchType)) context.switchType = CpppTypes::intType;
}

// ---------------------------------------------------------------- case and default

void CpppAst_CaseStmt::semPreAction(CpppSemContext& context) { reportSkippedInitializations(context, this, 276); }

void CpppAst_CaseStmt::semPostAction(CpppSemContext& context) {
  if (CpppTypeInfo::isUndefined(context.switchType)) {
    context.report(this, formatMessage(274));
    return;
  }
  CpppResolveRequest request(this, &context);
  CpppTypeInfo* type = resolveSon(0, request);
  if (CpppTypeInfo::isUndefined(type)) {
    markSemError();  // reported where it failed
    return;
  }
  if (!type->stripRefAndQual()->isIntegral()) {
    context.report(this, formatMessage(414, type->messageText()));
    return;
  }
  // The label is converted to the switch's type; it is warned of against
  // the controlling expression's own promoted type, which the C keeps.
  CpppTypeInfo* labelType = context.switchLabelTypes.empty() ? nullptr : context.switchLabelTypes.back();
  int32_t written = 0;
  const bool constant = son(0)->getIntConstant(written);
  convertSon(0, context.switchType, context);
  CpppMessage narrowed;
  if (constant && labelType && !son(0)->semError && CpppExpressions::narrowedConstant(written, labelType, narrowed))
    context.report(this, narrowed);
  int32_t value = 0;
  bool known = false;
  if (son(0)->semConstValue(value, known)) {
    // A value the translator cannot compute (a sizeof) is left to the C
    // compiler's own duplicate test.
    bool tested = known && !context.caseValueSets.empty();
    if (tested && context.caseValueSets.back().count(value)) context.report(this, formatMessage(278, value));
    if (!marked(this)) {
      context.caseValues.append(son(0));
      if (tested) context.caseValueSets.back().insert(value);
    }
    return;
  }
  if (!marked(this)) context.report(this, formatMessage(277));
  markSemError();
}

void CpppAst_DefaultStmt::semPreAction(CpppSemContext& context) {
  reportSkippedInitializations(context, this, 275);
}

void CpppAst_DefaultStmt::semPostAction(CpppSemContext& context) {
  if (CpppTypeInfo::isUndefined(context.switchType)) {
    context.report(this, formatMessage(273));
  } else if (context.defaultSeen) {
    context.report(this, formatMessage(272));
  } else {
    context.defaultSeen = true;
  }
}

// ---------------------------------------------------------------- labels and goto

void CpppAst_LabelStmt::semPreAction(CpppSemContext& context) {
  CpppAst* name = son(0);
  if (!isSimpleName(name)) return;
  const CpppIdentEntry* key = name->getIdentifier().entry();
  if (context.definedLabelIndex.count(key)) {
    context.report(this, formatMessage(412, name->getIdentifier().text()));
    return;
  }
  context.definedLabels.append(name);
  context.definedLabelIndex.emplace(key, name);
  context.undefinedLabelIndex.erase(key);
  CpppSemContext::JumpPoint label = jumpPoint(context, nullptr);
  auto pending = context.pendingGotos.find(key);
  if (pending != context.pendingGotos.end()) {
    for (const CpppSemContext::JumpPoint& jump : pending->second) settleForwardGoto(context, jump, label);
    context.pendingGotos.erase(pending);
  }
  context.labelPoints[key] = std::move(label);
}

void CpppAst_LabelStmt::semPostAction(CpppSemContext&) {}

void CpppAst_GotoStmt::semPreAction(CpppSemContext& context) {
  CpppAst* name = son(0);
  if (!isSimpleName(name)) return;
  const CpppIdentEntry* key = name->getIdentifier().entry();
  if (context.definedLabelIndex.count(key) || context.undefinedLabelIndex.count(key)) return;
  context.undefinedLabels.append(name);
  context.undefinedLabelIndex.emplace(key, name);
}

// A goto back to a label of an enclosing block destroys what was made
// since; a forward goto waits for its label.
void CpppAst_GotoStmt::semPostAction(CpppSemContext& context) {
  CpppAst* name = son(0);
  if (!isSimpleName(name) || marked(this)) return;
  const CpppIdentEntry* key = name->getIdentifier().entry();
  auto label = context.labelPoints.find(key);
  if (label == context.labelPoints.end()) {
    context.pendingGotos[key].push_back(jumpPoint(context, this));
    return;
  }
  CpppSemContext::JumpPoint here = jumpPoint(context, this);
  CpppStatements::destroyBeforeJump(this, here.live, commonLive(here.live, label->second.live));
}
