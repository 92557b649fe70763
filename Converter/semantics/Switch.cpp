// Switch statements with their case and default labels, labelled
// statements and goto. The case values of a switch are kept in a set and
// the labels of a function body in maps by identifier, so a switch of many
// cases and a body of many labels are checked in linear time.
#include <string_view>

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
}

void CpppAst_SwitchStmt::semPostAction(CpppSemContext& context) {
  context.switchType = savedSwitchType;
  context.caseValues = savedCaseValues;
  savedCaseValues = CpppRefList();
  context.defaultSeen = savedDefaultSeen;
  if (!context.caseValueSets.empty()) context.caseValueSets.pop_back();
  semWrapTemporaries(context);
  if (!context.breakTargets.empty()) context.breakTargets.pop_back();
  --context.breakDepth;
}

void CpppAst_SwitchExpr::semPostAction(CpppSemContext& context) {
  context.switchType = convertSon(0, CpppTypes::intType, context);
  CpppTypeInfo* written = son(0)->stripCasts()->semExprType();
  if (!written) written = CpppTypes::undefinedType;
  CpppTypeInfo* plain = written->stripRefAndQual();
  if (!plain->isIntegral()) {
    if (!CpppTypeInfo::isUndefined(plain)) {
      context.report(this, formatMessage(413, written->typeText()));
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
    context.report(this, formatMessage(414, type->typeText()));
    return;
  }
  convertSon(0, context.switchType, context);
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

void CpppAst_GotoStmt::semPostAction(CpppSemContext&) {}
