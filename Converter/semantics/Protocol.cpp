// The expression protocol: resolving and converting one son in place, the
// bodies of the literals, sizeof and the empty expression, the lvalue
// rules, forgetting a resolution (semClearType), and the nesting guard.
//
// resolveSon does not recurse along a left-deep chain: before it resolves
// an operator expression it walks down the chain of untyped first operands
// and resolves them from the deepest up, so each one meets its own first
// operand already typed; a sum of 10 000 terms is resolved with the stack
// of one term. A right-nested chain of assignments to names is resolved
// the same way along its values. Other nesting counts against
// CpppExpressions::kMaxNesting.
#include <cstring>
#include <ostream>
#include <vector>

#include "Converter/frontend/ParserNodes.h"
#include "Converter/semantics/Construction.h"
#include "Converter/semantics/DroppedTrees.h"
#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/MemoTable.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/ResolveRequest.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"

namespace CpppExpressions {

CpppTypeInfo* operandType(CpppTypeInfo* type) {
  if (CpppTypeInfo::isUndefined(type)) return CpppTypes::undefinedType;
  CpppTypeInfo* plain = type->stripRefAndQual();
  return CpppTypes::withoutNullConstant(plain);
}

void report(CpppResolveRequest& request, const CpppMessage& message, CpppAst* node) {
  CpppDiagSink sink = request.error();
  reportMessage(sink, message) << endMessage;
  cpppState().translationError = true;
  CpppAst* marked = node ? node : request.node;
  if (marked && marked != EMPTY && CpppRegistry::isLive(marked)) marked->markSemError();
}

bool isNullConstant(CpppAst* expression) {
  auto* e = dynamic_cast<CpppAst_Expr*>(expression);
  return e && e->typeHandle && e->typeHandle->isNullConstant();
}

bool isNullMemberPointer(CpppAst* conversion) {
  CpppTypeInfo* type = conversion->semExprType();
  // A built-in cast not yet resolved carries its target as son 0.
  if ((!type || CpppTypeInfo::isUndefined(type)) && conversion->sonCount() > 1) type = conversion->son(0)->asTypeInfo();
  if (!type || CpppTypeInfo::isUndefined(type) || type->isReference() || !type->stripRefAndQual()->isMemberPointer())
    return false;
  std::string_view kind = conversion->kindName.c_str();
  return isNullConstant(conversion) || ((kind == "BuiltinCast" || kind == "Cast") && isNullConstant(conversion->son(1)));
}

void noteNullMemberPointer(CpppSemContext* context, CpppAst* conversion) {
  if (context && isNullMemberPointer(conversion)) context->temporaries.append(conversion);
}

CpppAst* operatorNode(const char* spelling) {
  if (!CpppParserNodes::operatorName("+")) CpppParser::makeOperatorNames();
  return CpppParserNodes::operatorName(spelling);
}

CpppAst* typedUndefined(CpppAst* node) {
  node->semSetType(CpppTypes::undefinedType);
  return node;
}

}  // namespace CpppExpressions

using CpppExpressions::typedUndefined;

namespace {

int32_t nesting = 0;         // resolveSon calls now running
bool nestingReported = false; // the running outermost resolution reported the depth

// Whether a node is an expression, and an operator expression, remembered
// per kind name: a dynamic_cast down the deep node hierarchy cost about 275
// instructions and was 13 % of all instructions of the translation of a
// 10k-line file of functions. Every node of one kind name is of that kind's
// class (or of a class derived from it), so the answer is the kind's. A
// table by kind code; the code that stands for every name beyond the
// table's is asked each time.
struct KindFamily {
  bool known = false;
  bool expression = false;
  bool operatorExpression = false;
};

const KindFamily& familyOf(CpppAst* node) {
  static KindFamily cache[256];
  static KindFamily asked;
  uint8_t code = node->kindName.code();
  KindFamily& slot = CpppKindName::isShared(code) ? asked : cache[code];
  if (!slot.known || &slot == &asked) {
    slot.known = true;
    slot.expression = dynamic_cast<CpppAst_Expr*>(node) != nullptr;
    slot.operatorExpression = dynamic_cast<CpppAst_OperExpr*>(node) != nullptr;
  }
  return slot;
}

// The stored type of an expression (null until resolved); other nodes have
// none.
CpppTypeInfo* storedType(CpppAst* node) {
  return familyOf(node).expression ? static_cast<CpppAst_Expr*>(node)->typeHandle : nullptr;
}

bool unusable(CpppAst* node) { return node == EMPTY || node->error || node->semError; }

// An operator expression whose first operand (son 1) is resolved first. A
// call's son 1 is its callee, which the call resolves itself as a function
// (a member function named through an object keeps its function type).
bool chainsOnFirstOperand(CpppAst* node) {
  return familyOf(node).operatorExpression && !node->isCall() && node->sonCount() >= 2;
}

// Resolves the untyped chain below `son` along first operands, deepest
// first, so the resolution of `son` meets a typed first operand.
void resolveLeftSpine(CpppAst* son, CpppResolveRequest& request) {
  std::vector<CpppAst*> spine;
  for (CpppAst* node = son; chainsOnFirstOperand(node);) {
    CpppAst* first = node->son(1);
    if (unusable(first) || storedType(first) || !chainsOnFirstOperand(first)) break;
    // The callee of a construction call is resolved by its call.
    if (CpppConstruction::isSpecialMemberAccess(first)) break;
    spine.push_back(node);
    node = first;
  }
  for (auto it = spine.rbegin(); it != spine.rend(); ++it) (*it)->resolveSon(1, request);
}

// An assignment "name = value": right-nested chains of them,
// (a = (b = (c = ...))), nest on the second operand.
bool assignsToAName(CpppAst* node) {
  if (node->kindName.code() != kKind_BinaryExpr || node->sonCount() != 3) return false;
  if (std::strcmp(node->son(0)->getIdentifier().text(), "operator=") != 0) return false;
  return std::string_view(node->son(1)->kindName) == "SimpleName";
}

// Resolves an untyped chain of assignments below `son` along second
// operands, deepest first. The first operands are names, which make no
// temporaries, so resolving the values first changes nothing else.
void resolveAssignmentSpine(CpppAst* son, CpppResolveRequest& request) {
  std::vector<CpppAst*> spine;
  for (CpppAst* node = son; assignsToAName(node);) {
    CpppAst* value = node->son(2);
    if (unusable(value) || storedType(value) || !assignsToAName(value)) break;
    spine.push_back(node);
    node = value;
  }
  for (auto it = spine.rbegin(); it != spine.rend(); ++it) (*it)->resolveSon(2, request);
}

// The implicit cast a conversion made, once its resolution has put another
// node in its place: freed when that node is the cast's operand or holds
// nothing of the cast but the operand (a conversion of it, a folded
// literal), and no other place took the cast. (A written cast stays: the
// checks of a direct initialisation still look for it.)
void releaseImplicitCast(CpppAst* cast, CpppAst* now, CpppSemContext& context) {
  if (now == cast || !CpppRegistry::isLive(cast) || cast->shared || cast->permanent || cast->backLink ||
      context.currentNode == cast)
    return;
  CpppAst* operand = cast->son(1);
  for (int32_t i = 0; now != operand && i < now->sonCount(); ++i) {
    CpppAst* son = now->son(i);
    if (son != operand && CpppRegistry::isLive(son) && !son->shared && !son->permanent) return;
  }
  cast->clearSons();
  delete cast;
}

}  // namespace

CpppTypeInfo* CpppAst::resolveSon(int32_t index, CpppResolveRequest& request) {
  CpppTypeInfo* undefined = CpppTypes::undefinedType;
  if (error || semError || index < 0 || index >= sonCount()) return undefined;
  CpppAst* current = son(index);
  if (unusable(current)) return undefined;
  if (marksIfAny() && marksIfAny()->explicitAllowed) current->marks().explicitAllowed = 1;
  uint8_t wantFunction = request.wantFunction;

  if (!storedType(current) && nesting >= CpppExpressions::kMaxNesting) {
    // One message for the whole expression: the outer levels see an
    // erroneous son and stay silent.
    if (!nestingReported) {
      CpppDiagSink sink = request.error();
      sink << "expression too deeply nested" << endMessage;
      cpppState().translationError = true;
      nestingReported = true;
    }
    current->markSemError();
    typedUndefined(current);
    return undefined;
  }
  ++nesting;
  for (;;) {
    bool resolvedHere = false;
    if (!storedType(current)) {
      resolveLeftSpine(current, request);
      resolveAssignmentSpine(current, request);
      CpppAst* result = current->semExprResolve(request);
      resolvedHere = true;
      if (result && result != EMPTY && result != current) {
        setSon(index, result);
        current = result;
      }
    }
    if (kindName.code() == kKind_MemRefExpr) break;
    CpppAst* replacement = current->semResultObject();
    if (replacement == EMPTY || !replacement || replacement == current) break;
    if (const Marks* marks = current->marksIfAny())
      if (((resolvedHere && marks->addressTaken) || marks->referenceBound) && current->isLvalue()) break;
    setSon(index, replacement);
    current = replacement;
    if (unusable(current)) break;
  }
  if (--nesting == 0) nestingReported = false;
  request.wantFunction = wantFunction;
  CpppTypeInfo* type = storedType(current);
  if (!type) {
    if (!familyOf(current).expression && current->asObjectInfo()) return current->semExprType();
    if (std::ostream* out = cpppVerbose()) {
      beginPosition().print(*out);
      *out << ": SEMERR: empty type returned from semExprResolve for " << kindName << '\n';
    }
    return undefined;
  }
  return type;
}

namespace {

// The nodes the general conversion of a literal makes before its fold: the
// implicit cast and the built-in cast it resolves into.
constexpr uint32_t kCastNodes = 2;

// The value of an integer or character literal converted to an integral
// type other than bool, as the type holds it, when not zero: the
// conversions that fold to an integer literal of that value. (Zeros fold
// to the null-constant form, and names of constants to what they name:
// those go the general way.)
bool foldableLiteral(CpppAst* operand, CpppTypeInfo* wanted, int32_t& value) {
  std::string_view kind = operand->kindName.c_str();
  if (!(kind == "Integer" || kind == "Character") || !wanted->isIntegral() || wanted->basicKind() == kTypeBool ||
      !operand->getIntConstant(value))
    return false;
  value = CpppExpressions::heldValue(wanted, value, true);  // what the implicit cast folds to
  return value != 0;
}

// Whether the general conversion just made exactly the two casts and then
// the folded integer of the value, typed as wanted and carrying the
// wanted type's constant form.
bool foldedPlainly(CpppAst* result, uint32_t serialBefore, int32_t value, CpppTypeInfo* wanted) {
  int32_t folded = 0;
  CpppTypeInfo* carried = result->son(0)->asTypeInfo();
  return cpppState().nextSerial == serialBefore + kCastNodes + 1 && result->serial == serialBefore + kCastNodes &&
         std::string_view(result->kindName) == "Integer" && result->getIntConstant(folded) && folded == value &&
         !result->error && !result->semError && storedType(result) == wanted && carried &&
         carried->kind == kTypeQualified && carried->stripRefAndQual() == wanted->stripRefAndQual();
}

// Whether a literal of a brace list can be turned into its folded form where
// it stands instead of being replaced by a fresh integer: an integer written
// within 32 bits, with its type as its one son and nothing recorded about
// it. (Elsewhere a converted literal may also hang in the written tree, a
// constructor initializer's arguments for one, so it is never retyped.) It then looks exactly as the fresh one would.
// (A 65 536-entry table made one node less per element this way.)
bool retypableInPlace(CpppAst* operand) {
  if (std::string_view(operand->kindName) != "Integer") return false;
  auto* literal = static_cast<CpppAst_Integer*>(operand);
  return !literal->shared && !literal->permanent && !literal->error &&
         !literal->semError && !literal->semFlag && literal->processedMark == 0 && !literal->marksIfAny() &&
         !literal->beginPos.empty() && literal->sonCount() == 1 && literal->son(0)->asTypeInfo();
}

// An integer or character literal converted to an integral type is folded
// by the general conversion through an implicit cast and a built-in cast,
// both dropped at once; constant tables and arithmetic repeat that for
// every literal. The first literal of each kind, type and wanted type goes
// the general way; when that folded plainly, the later ones are folded
// directly, passing over the serial numbers the two casts would have taken,
// so that tree dumps stay the same. A truth test marks its cast, so that a
// class value's conversion to a pointer counts there.
CpppTypeInfo* convertSonTo(CpppAst& node, int32_t index, CpppTypeInfo* wanted, CpppSemContext& context,
                           bool truthTest) {
  bool owned = context.braceElementOwned;  // for this son only, not for conversions made below
  context.braceElementOwned = false;
  CpppResolveRequest request(&node, &context);
  CpppTypeInfo* type = node.resolveSon(index, request);
  if (!wanted || CpppTypeInfo::isUndefined(wanted) || wanted == CpppTypes::voidType) return type;
  if (CpppTypeInfo::isUndefined(type) || type == wanted) return type;
  // A member-pointer condition is the test of its record's fields.
  if (wanted == CpppTypes::boolType && type->stripRefAndQual()->isMemberPointer()) {
    if (CpppAst* test = CpppExpressions::memberPointerIsSet(node.son(index), request)) {
      node.setSon(index, test);
      return test->semExprType();
    }
  }
  if (wanted == CpppTypes::boolType && CpppExpressions::refuseUnchosenOverloads(node.son(index), request))
    return CpppTypes::undefinedType;
  if (node.isTestExpr() && type->isPointer()) return type;
  CpppAst* operand = node.son(index);
  int32_t value = 0;
  bool foldable = foldableLiteral(operand, wanted, value);
  if (foldable) {
    for (const CpppSemContext::LiteralFold& fold : context.literalFolds) {
      if (fold.kind != operand->kindName || fold.from != type || fold.to != wanted) continue;
      cpppState().nextSerial += kCastNodes;
      if (owned && retypableInPlace(operand)) {
        // The literal itself becomes the folded one, with the number the
        // folded node would have taken.
        operand->serial = cpppState().nextSerial++;
        static_cast<CpppAst_Integer*>(operand)->value = value;
        operand->setSon(0, fold.carried);
        operand->semSetType(wanted);
        return wanted;
      }
      CpppAst* folded = CpppExpressions::integerLiteral(value, fold.carried, operand);
      folded->semSetType(wanted);
      node.setSon(index, folded);
      // The written literal goes when this node held it last and no other
      // marked it shared (a constructor initializer's argument that a
      // member's assignment also holds is shared).
      if (!operand->backLink && context.currentNode != operand) CpppDroppedTrees::releaseAlone(operand);
      return wanted;
    }
  }
  uint32_t serialBefore = cpppState().nextSerial;
  auto* cast = new CpppAst_Cast(wanted, operand);
  cast->implicitCast = 1;
  cast->condition = truthTest;
  cast->setPositionFrom(operand);
  node.setSon(index, cast);
  node.resolveSon(index, request);
  CpppAst* now = node.son(index);
  releaseImplicitCast(cast, now, context);
  CpppAst* replacement = now->semResultObject();
  if (replacement && replacement != EMPTY && replacement != now) {
    node.setSon(index, replacement);
    now = replacement;
  }
  if (foldable && foldedPlainly(now, serialBefore, value, wanted))
    context.literalFolds.push_back({operand->kindName, type, wanted, now->son(0)->asTypeInfo()});
  CpppTypeInfo* result = storedType(now);
  return result ? result : CpppTypes::undefinedType;
}

}  // namespace

CpppTypeInfo* CpppAst::convertSon(int32_t index, CpppTypeInfo* wanted, CpppSemContext& context) {
  return convertSonTo(*this, index, wanted, context, false);
}

// An initializer, a value assigned or returned, a case label: a constant
// the type cannot hold is warned of, also when the types are the same
// (100000 is an int to the translator, not to a 16-bit int). Operands of
// other operators are not: C computes them in the type their constants
// have there (100000 is a long).
CpppTypeInfo* CpppExpressions::convertStoredValue(CpppAst& node, int32_t index, CpppTypeInfo* wanted,
                                                  CpppSemContext& context) {
  // The value is read before the conversion, which folds a constant into
  // the target type's bits. A named constant stands here for its
  // definition, shared with it, whose line is the definition's: the
  // message then takes the store's line.
  CpppAst* written = node.son(index);
  int32_t value = 0;
  const bool constant = written->getIntConstant(value);
  const bool atStore = written->shared || written->beginPosition().empty();
  CpppTypeInfo* type = node.convertSon(index, wanted, context);
  CpppMessage message;
  if (constant && !CpppTypeInfo::isUndefined(type) && !node.son(index)->semError &&
      narrowedConstant(value, wanted, message))
    context.report(atStore ? &node : node.son(index), message);
  return type;
}

CpppTypeInfo* CpppAst::convertCondition(int32_t index, CpppSemContext& context) {
  return convertSonTo(*this, index, CpppTypes::boolType, context, true);
}

// ---------------------------------------------------------------- expression slots

CpppTypeInfo* CpppAst_Expr::getFunctionType() {
  if (CpppTypeInfo::isUndefined(typeHandle)) return CpppTypes::undefinedType;
  CpppTypeInfo* type = typeHandle->stripRefAndQual();
  if (type->isPointer()) type = type->baseType->stripRefAndQual();
  return type->isFunction() ? type : CpppTypes::undefinedType;
}

namespace {

// Son 0 as the literal's type, or the given fallback when it has none.
CpppTypeInfo* literalType(CpppAst* literal, CpppTypeInfo* fallback) {
  CpppTypeInfo* type = literal->son(0)->asTypeInfo();
  return type ? type : fallback;
}

}  // namespace

CpppAst* CpppAst_Integer::semExprResolve(CpppResolveRequest&) {
  CpppTypeInfo* fallback = (static_cast<uint32_t>(value) & 0x80000000u) ? CpppTypes::unsignedLongType : CpppTypes::intType;
  if (value == 0) fallback = fallback->nullConstantType();
  semSetType(literalType(this, fallback));
  return this;
}

CpppAst* CpppAst_Float::semExprResolve(CpppResolveRequest&) {
  semSetType(literalType(this, CpppTypes::doubleType));
  return this;
}

CpppAst* CpppAst_Character::semExprResolve(CpppResolveRequest&) {
  semSetType(literalType(this, CpppTypes::charType));
  return this;
}

CpppAst* CpppAst_String::semExprResolve(CpppResolveRequest&) {
  CpppTypeInfo* type = son(0)->asTypeInfo();
  if (!type) {
    CpppTypeInfo* element = wide ? CpppTypes::unsignedShortType : CpppTypes::charType;
    type = element->arrayOf(characterCount(), nullptr, nullptr, false);
    addSon(type);
  }
  semSetType(type);
  return this;
}

CpppAst* CpppAst_Boolean::semExprResolve(CpppResolveRequest& request) {
  if (sonCount() > 1) resolveSon(1, request);
  semSetType(literalType(this, CpppTypes::boolType));
  return this;
}

bool CpppAst_Boolean::semConstValue(int32_t& v, bool& known) {
  if (sonCount() > 1) {
    int32_t inner = 0;
    if (!son(1)->semConstValue(inner, known)) {
      v = -1;
      return false;
    }
    v = inner != 0 ? 1 : 0;
    return true;
  }
  v = value != 0 ? 1 : 0;
  known = true;
  return true;
}

CpppAst* CpppAst_EmptyExpr::semExprResolve(CpppResolveRequest&) {
  semSetType(CpppTypes::voidType);
  return this;
}

namespace {

// What sizeof cannot measure, as C++ refuses it: a function (no object),
// void, an array of unknown bound, a bit-field (C refuses the last two);
// null when the type has a size.
const char* unmeasured(CpppTypeInfo* type) {
  if (!type || CpppTypeInfo::isUndefined(type)) return nullptr;
  if (type->isBitField()) return "a bit-field";
  CpppTypeInfo* plain = type->stripRefAndQual();
  if (plain->isBitField()) return "a bit-field";
  if (plain->isFunction()) return "a function type";
  if (plain->kind == kTypeVoid) return "a void type";
  if (plain->isArray() && !plain->isFixedArray()) return "an array of unknown bound";
  return nullptr;
}

// The sizeof typed int, or refused (an error of our own: no catalogue
// message fits) and typed undefined.
CpppAst* measured(CpppAst* node, CpppTypeInfo* type, CpppResolveRequest& request, bool namesFunction = false) {
  request.wantFunction = 0;
  if (const char* what = namesFunction ? "a function type" : unmeasured(type)) {
    CpppDiagSink sink = request.error();
    sink << "invalid application of 'sizeof' to " << what << endMessage;
    cpppState().translationError = true;
    node->markSemError();
    return typedUndefined(node);
  }
  node->semSetType(CpppTypes::intType);
  return node;
}

}  // namespace

CpppAst* CpppAst_Sizeof::semExprResolve(CpppResolveRequest& request) {
  // The operand is not evaluated.
  ++request.context->conditionalOperands;
  CpppTypeInfo* operand = resolveSon(0, request);
  --request.context->conditionalOperands;
  if (sonCount() == 1) addSon(operand);
  // A function's name is typed as the pointer it decays to; an array
  // declared without a bound has the one its initializer gives it.
  std::string_view kind(son(0)->kindName);
  CpppAst* referred = kind == "SimpleName" || kind == "QualName" ? son(0)->getRefObject() : nullptr;
  CpppObjectInfo* named = referred && referred != EMPTY ? referred->asObjectInfo() : nullptr;
  if (named && named->finalSource()->kind == kObjectVariable && operand && operand->stripRefAndQual()->isArray()) {
    CpppAst* initializer = named->finalSource()->definition();
    if (initializer && initializer != EMPTY && initializer != CpppSpec::emptyExpr) {
      request.wantFunction = 0;
      semSetType(CpppTypes::intType);
      return this;
    }
  }
  return measured(this, operand, request, named && named->finalSource()->kind == kObjectFunction);
}

CpppAst* CpppAst_SizeofType::semExprResolve(CpppResolveRequest& request) {
  CpppTypeInfo* type = son(0)->asTypeInfo();
  if (!type) type = son(0)->semTypeId(request.scope, request.outerLookup == 0);
  if (sonCount() == 1) addSon(type);
  return measured(this, type, request);
}

// The size is the back end's: constant, with no value the translator may use.
bool CpppAst_Sizeof::semConstValue(int32_t& value, bool& known) {
  value = -1;
  known = false;
  return true;
}

// Nested brace lists are walked with a work stack: a list is as deep as
// the type it initialises. The stack holds the lists entered and where each
// stands, so it is as deep as the nesting, not as long as a table (a
// 65 536-entry table pushed every element's list before reading one).
bool CpppAst_ExprList::isConstant() {
  struct Entered {
    CpppAst* list;
    int32_t next;
  };
  std::vector<Entered> work{{this, 0}};
  while (!work.empty()) {
    Entered& top = work.back();
    if (top.next >= top.list->sonCount()) {
      work.pop_back();
      continue;
    }
    CpppAst* element = top.list->son(top.next++);
    std::string_view kind = element->kindName.c_str();
    if (kind == "SetIniter") {
      work.push_back({element->son(0), 0});
    } else if (kind == "ExprList") {
      work.push_back({element, 0});
    } else if (!element->isConstant()) {
      return false;
    }
  }
  return true;
}

bool CpppAst_BuiltinBinaryExpr::isConstant() {
  if (std::string_view(kindName) == "CommaExpr") return son(1)->isConstant() && son(2)->isConstant();
  return CpppAst::isConstant();
}

bool CpppAst_CallExpr::semConstValue(int32_t& value, bool& known) {
  value = -1;
  known = false;
  return false;
}

CpppAst* CpppAst_CallExpr::proposeOperator(CpppMatch& match, CpppResolveRequest&) {
  match.kind = 10;
  return nullptr;
}

// ---------------------------------------------------------------- lvalues

namespace {

bool typedNotUndefined(CpppTypeInfo* type) { return type && !CpppTypeInfo::isUndefined(type); }

bool inCodeSpace(CpppTypeInfo* type) {
  return type->kind == kTypeQualified && type->memoryType() == CpppSpec::memCode;
}

}  // namespace

// The name of the temporary a lowering leaves for a class rvalue (the
// chosen value of a conditional) stands for that value, not an object.
bool CpppAst_SimpleName::isLvalue() {
  // An enumerator names a value, not an object.
  if (CpppObjectInfo* object = refObject != nullptr ? refObject->asObjectInfo() : nullptr)
    if (object->kind == kObjectEnumerant) return false;
  return typedNotUndefined(typeHandle) && !typeHandle->isArray() && !inCodeSpace(typeHandle) &&
         !extrasOrDefaults().classValue;
}

bool CpppAst_UnaryExpr::isLvalue() {
  if (!typedNotUndefined(typeHandle) || typeHandle->isArray()) return false;
  CpppAst* op = son(0);
  if (op->getIdentifier() == CpppIdent("operator*")) return true;
  // A user operator function returning a reference (the rewritten call is
  // the lvalue then; this form remains only with operatorFixed).
  if (CpppObjectInfo* fn = op->asObjectInfo()) return fn->type && fn->type->baseType && fn->type->baseType->isReference();
  return false;
}

bool CpppAst_BuiltinBinaryExpr::isLvalue() {
  std::string_view kind = kindName.c_str();
  if (kind == "CommaExpr") return son(2)->isLvalue();
  if (kind == "IndexExpr") return typedNotUndefined(typeHandle) && !typeHandle->isArray();
  return false;
}

bool CpppAst_CallExpr::isLvalue() { return typedNotUndefined(typeHandle) && typeHandle->isReference(); }

bool CpppAst_Cast::isLvalue() {
  CpppTypeInfo* target = son(0)->asTypeInfo();
  if (!target) target = typeHandle;
  return target && target->isReference();
}

bool CpppAst_BuiltinCast::isLvalue() {
  if (implicitCast) return son(1)->isLvalue();
  CpppTypeInfo* target = son(0)->asTypeInfo();
  return target && target->isReference();
}

// ---------------------------------------------------------------- forgetting a resolution

void CpppAst_SimpleName::semClearType() {
  if (CpppObjectInfo* object = refObject ? refObject->asObjectInfo() : nullptr)
    if (object->storageClass() == CpppSpec::storageTemporary) return;
  // A bound name's object and type sons are forgotten (not owned); the
  // syntax sons of conversion, constructor and destructor names stay.
  for (int32_t i = sonCount() - 1; i >= 0; --i)
    if (son(i)->asObjectInfo() || son(i)->asTypeInfo()) removeSonAt(i);
  refObject = nullptr;
  if (boundTypeOf()) extras().boundType = nullptr;
  typeHandle = nullptr;
  semError = false;
}

void CpppAst_QualName::semClearType() {
  son(1)->semClearType();
  typeHandle = nullptr;
  semError = false;
}

void CpppAst_RootQualName::semClearType() {
  son(0)->semClearType();
  typeHandle = nullptr;
  semError = false;
}

void CpppAst_OperExpr::semClearType() {
  son(0)->semClearType();
  for (int32_t i = 1; i < sonCount(); ++i)
    if (std::string_view(son(i)->kindName) == "OperatorName") son(i)->semClearType();
}
