// Operator expressions: the choice between a user operator function and a
// built-in operator (the proposals of the unary and binary families), the
// rewrite of a user operator into a call, the typing of built-in operators
// and of the comma, boolean and index expressions.
//
// A built-in candidate is the memo table's function object for the
// operator and the operand types the rules name. Its operands are
// converted to those types by implicit casts (convertSon), so the C text
// computes in the common type; a plain "=" written in the source converts
// its right operand to the left operand's type as an initialization does
// (an impossible one reports 302), while assignments the lowering makes
// (operatorFixed, initAssign) keep their operands.
#include <cstring>
#include <string>
#include <string_view>

#include "Converter/frontend/NodeCast.h"
#include "Converter/frontend/ParserNodes.h"
#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/Match.h"
#include "Converter/semantics/MemoTable.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/Overload.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/ResolveRequest.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/Statements.h"

using CpppExpressions::operandType;
using CpppExpressions::report;
using CpppExpressions::typedUndefined;

namespace {

// The operator's spelling ("+" for the node of "operator+"), or "".
std::string spellingOf(CpppAst* op) {
  const char* text = op->getIdentifier().text();
  return std::strncmp(text, "operator", 8) == 0 ? text + 8 : "";
}

// The proposals ask this many times of every operator expression: a word
// is passed over by its length and first character before its bytes are
// compared (compared as C strings, every word was measured at each ask).
bool oneOf(const std::string& s, std::initializer_list<std::string_view> words) {
  const std::size_t n = s.size();
  if (n == 0) return false;
  for (std::string_view w : words)
    if (w.size() == n && w[0] == s[0] && std::memcmp(w.data(), s.data(), n) == 0) return true;
  return false;
}

bool isComparison(const std::string& s) { return oneOf(s, {"==", "!=", "<", ">", "<=", ">="}); }

// Two member pointers compare when one converts to the other's type: the
// same class or a base's, a pointee of the same signature or data type.
bool memberPointersMeet(CpppTypeInfo* a, CpppTypeInfo* b) {
  a = a->stripRefAndQual();
  b = b->stripRefAndQual();
  if (a->kind != kTypeMemberPointer || b->kind != kTypeMemberPointer) return true;
  auto takes = [](CpppTypeInfo* to, CpppTypeInfo* from) {
    auto* target = static_cast<CpppAst_Type_MemberPointer*>(to);
    CpppTypeInfo* owner = from->memberClass();
    return (owner == target->cls || owner->isBaseClassOf(target->cls)) &&
           target->pointeeConversion(from->baseType) != 10;
  };
  return takes(a, b) || takes(b, a);
}

// A code address (a function or a pointer to one) and a pointer to void:
// C++ converts neither into the other, so they do not compare.
bool codeAddressBesideVoidPointer(CpppTypeInfo* a, CpppTypeInfo* b) {
  auto codeAddress = [](CpppTypeInfo* type) {
    type = type->stripRefAndQual();
    return type->isFunction() || type->isFunctionPointer();
  };
  return (codeAddress(a) && b->isVoidPointer()) || (codeAddress(b) && a->isVoidPointer());
}

// The type of an operand that is const for the lvalue checks.
bool constOperand(CpppAst* operand, CpppTypeInfo* type) {
  if (type->isConst()) return true;
  if (type->isReference() && type->removeReference()->isConst()) return true;
  return operand->marksIfAny() && operand->marksIfAny()->constAccess;
}

// The built-in the rules chose: the function object and the two parameter
// types its operands are converted to (the second null for unary).
struct Builtin {
  CpppObjectInfo* function = nullptr;
  CpppTypeInfo* first = nullptr;
  CpppTypeInfo* second = nullptr;
};

Builtin makeBuiltin(CpppAst* op, CpppTypeInfo* first, CpppTypeInfo* second, CpppTypeInfo* result,
                    CpppResolveRequest& request) {
  Builtin b;
  b.function = CpppBuiltins::getBuiltinOperator(op, first, second ? second : CpppTypes::undefinedType, result, false,
                                                request.context);
  b.first = first;
  b.second = second;
  return b;
}

// A pointee no pointer steps over: a function (no array holds functions)
// or void (no size).
bool withoutElementSize(CpppTypeInfo* pointee) {
  CpppTypeInfo* plain = pointee->stripRefAndQual();
  return plain->isFunction() || plain->kind == kTypeVoid;
}

// One pointer or array operand (type ptr, on the left when pointerLeft)
// with an arithmetic one: the pointer moves by an int offset; "&&" and
// "||" take the pointer as a pointer to void; an equality needs a null
// constant as the other operand, and an ordered comparison with a null
// constant is none (p > 0 is refused, as C++ refuses it). An arithmetic
// left operand minus a pointer has no built-in: C has no such difference.
Builtin pointerArithmetic(CpppAst* op, const std::string& s, CpppTypeInfo* ptr, bool pointerLeft, bool otherIsNull,
                          CpppResolveRequest& request) {
  using namespace CpppTypes;
  auto ordered = [&](CpppTypeInfo* pointer, CpppTypeInfo* other, CpppTypeInfo* result) {
    return pointerLeft ? makeBuiltin(op, pointer, other, result, request)
                       : makeBuiltin(op, other, pointer, result, request);
  };
  Builtin b;
  bool moves = pointerLeft ? oneOf(s, {"+", "-", "+=", "-=", "++", "--"}) : s == "+";
  // A pointer to a function or to void does not move: there is no array
  // of functions, and void has no size.
  CpppTypeInfo* pointee = ptr->stripRefAndQual()->baseType;
  if (moves && pointee && withoutElementSize(pointee)) return b;
  if (moves) {
    b = ordered(ptr, intType, ptr);
    (pointerLeft ? b.first : b.second) = nullptr;  // the pointer stays as it is
  } else if (oneOf(s, {"&&", "||"})) {
    b = ordered(pointerToVoid, intType, boolType);
    b.first = b.second = nullptr;
  } else if ((s == "==" || s == "!=") && otherIsNull) {
    b = makeBuiltin(op, pointerToVoid, pointerToVoid, boolType, request);
    b.first = b.second = nullptr;
  }
  return b;
}

CpppObjectInfo* errorFunction(CpppResolveRequest& request) {
  CpppBuiltins::declareBuiltins(request.context);
  return CpppBuiltins::errorOperator();
}

// The user operator functions of the name: in the class scope of a class
// left operand, else from the request's scope.
CpppObjectInfo* userCandidates(CpppAst* op, CpppTypeInfo* left, CpppResolveRequest& request) {
  CpppIdent name = op->getIdentifier();
  CpppTypeInfo* plain = left->stripRefAndQual();
  if (plain->isClassOrUnion() && plain->classScope()) return plain->classScope()->lookup(name, true, false);
  return request.scope ? request.scope->lookup(name, true, false) : nullptr;
}

// The operands' conversions to the built-in's parameter types (the types
// without qualifiers: the value computed, not an object).
// The right operand of a plain "=" is a value stored in the left one.
void convertOperands(CpppAst* node, const Builtin& b, CpppResolveRequest& request, bool convertFirst) {
  if (convertFirst && b.first) node->convertSon(1, b.first->stripRefAndQual(), *request.context);
  if (!b.second || node->sonCount() <= 2) return;
  if (spellingOf(node->son(0)) == "=")
    CpppExpressions::convertStoredValue(*node, 2, b.second->stripRefAndQual(), *request.context);
  else
    node->convertSon(2, b.second->stripRefAndQual(), *request.context);
}

}  // namespace

// ---------------------------------------------------------------- the operator expression

// The built-in the last proposal of this node chose (per node: proposals
// nest through the operands, so the record is keyed by the node).
namespace {
struct Proposal {
  CpppAst* node = nullptr;
  Builtin builtin;
  bool convertFirst = true;
};
thread_local Proposal lastProposal;
}  // namespace

CpppAst* CpppAst_OperExpr::semExprResolve(CpppResolveRequest& request) {
  request.wantFunction = 0;
  CpppMatch match;
  CpppAst* chosen = proposeOperator(match, request);
  CpppObjectInfo* function = chosen ? chosen->asObjectInfo() : nullptr;
  std::string text = son(0)->getIdentifier().text();
  if (!function) {
    report(request, formatMessage(match.kind == 9 ? 241 : 240, text), this);
    return typedUndefined(this);
  }
  if (function == CpppBuiltins::errorOperator()) {
    markSemError();
    return typedUndefined(this);
  }
  if (match.kind == 9) {
    report(request, formatMessage(240, text), this);
    return typedUndefined(this);
  }
  CpppTypeInfo* result = function->type && function->type->isFunction() ? function->type->baseType : nullptr;
  if (operatorFixed()) {
    semSetType(result);
    request.resolvedObject = nullptr;
    return this;
  }
  CpppObjectInfo* declared = function;
  while (declared->kind == kObjectInherited && declared->originalObject()) declared = declared->originalObject();
  bool builtin = cpppNodeAs<CpppAst_Object_BuiltinFunction>(declared) != nullptr;
  if (!builtin || declared->type->isNonStaticMemberFunction()) {
    // A user operator: the call of the operator function. Its resolution
    // (the call expression) is built with the calls.
    // The callee is a name of its own: the operator node is shared by
    // every expression of that operator and binds to nothing.
    CpppIdent name = son(0)->getIdentifier();
    CpppAst* callee = new CpppAst_OperatorName(name);
    callee->setPositionFrom(this);
    auto* arguments = new CpppAst_ExprList();
    int32_t firstArgument = 1;
    // A file-scope operator is called as ::operator@: looked up from a
    // member function, the plain name would find the class's own operator
    // of that spelling, which hides the file-scope ones.
    if (!declared->type->isNonStaticMemberFunction() && declared->scope && declared->scope->kind == kScopeFile &&
        request.scope && request.scope->nonBlockScope() != request.scope->fileScope()) {
      callee = new CpppAst_RootQualName(callee);
      callee->setPositionFrom(this);
    }
    if (declared->type->isNonStaticMemberFunction()) {
      callee = new CpppAst_MemRefExpr(CpppExpressions::operatorNode("."), son(1), callee);
      callee->setPositionFrom(this);
      firstArgument = 2;
    }
    for (int32_t i = firstArgument; i < sonCount(); ++i) arguments->addSon(son(i));
    auto* call = new CpppAst_CallExpr(CpppExpressions::operatorNode("()"), callee, arguments);
    call->setPositionFrom(this);
    CpppAst* resolved = call->semExprResolve(request);
    request.resolvedObject = nullptr;
    return resolved && resolved != EMPTY ? resolved : call;
  }
  // A built-in: the operands take its parameter types.
  std::string spelling = spellingOf(son(0));
  setSon(0, function);
  if (lastProposal.node == this) convertOperands(this, lastProposal.builtin, request, lastProposal.convertFirst);
  lastProposal = Proposal();
  // An operand whose conversion failed has been reported: the expression
  // is erroneous too, silently.
  for (int32_t i = 1; i < sonCount(); ++i)
    if (son(i)->semError) {
      markSemError();
      return typedUndefined(this);
    }
  // C compares no structures: member-pointer values are tested by fields.
  if (CpppAst* lowered = CpppExpressions::lowerMemberPointerTest(this, spelling, request); lowered && lowered != this) {
    request.resolvedObject = nullptr;
    return lowered;
  }
  semSetType(result);
  request.resolvedObject = nullptr;
  // The writer reads a bool step's operand twice.
  if (CpppAst* once = CpppExpressions::boolStepReadOnce(this, *request.context)) return once;
  return this;
}

// ---------------------------------------------------------------- unary

namespace {

// A built-in assignment or prefix step as the operand that must be an
// lvalue: replaced by the expression that designates its object in C too.
CpppTypeInfo* designateSon(CpppAst* node, int32_t index, CpppTypeInfo* type, CpppResolveRequest& request) {
  CpppAst* object = CpppStatements::designatedObject(node->son(index), *request.context, node);
  if (!object) return type;
  node->setSon(index, object);
  node->sonArraySlotFix(index);
  return object->semExprType();
}

// The operand of ++ or -- at son 1 is a function (312, not an lvalue) or a
// pointer to one (313): reported, true.
// Whether an operand is `this`: the object's address, a value that nothing
// assigns or steps.
bool namesThis(CpppAst* operand) {
  auto* name = cpppNodeAs<CpppAst_SimpleName>(operand);
  return name && std::string_view(name->getIdentifier().text()) == "this";
}

// Whether the first operand of `node`, of type `type`, is a function.
bool operandIsFunction(CpppAst* node, CpppTypeInfo* type) {
  CpppAst* ref = node->son(1)->getRefObject();
  CpppObjectInfo* named = ref ? ref->asObjectInfo() : nullptr;
  return type->stripRefAndQual()->isFunction() || (named && named->kind == kObjectFunction);
}

bool steppedFunction(CpppAst* node, CpppTypeInfo* type, CpppResolveRequest& request) {
  CpppTypeInfo* plain = type->stripRefAndQual();
  if (operandIsFunction(node, type)) {
    report(request, formatMessage(312), node);
    return true;
  }
  if (plain->isPointerOrArray() && plain->baseType && withoutElementSize(plain->baseType)) {
    report(request, formatMessage(313, spellingOf(node->son(0)), type->messageText()), node);
    return true;
  }
  return false;
}

}  // namespace

CpppAst* CpppAst_UnaryExpr::proposeOperator(CpppMatch& match, CpppResolveRequest& request) {
  CpppTypeInfo* type = resolveSon(1, request);
  if (CpppTypeInfo::isUndefined(type)) return errorFunction(request);
  CpppAst* op = son(0);
  std::string s = spellingOf(op);
  if (s == "++" || s == "--") type = designateSon(this, 1, type, request);
  CpppTypeInfo* t = operandType(type);
  // A function's name is no object to step, and a pointer to a function
  // or to void takes no arithmetic.
  if ((s == "++" || s == "--") && steppedFunction(this, type, request)) return errorFunction(request);
  if (s == "!" && CpppExpressions::refuseUnchosenOverloads(son(1), request)) return errorFunction(request);
  if ((s == "++" || s == "--") && namesThis(son(1))) {
    report(request, formatMessage(312), this);
    return errorFunction(request);
  }
  bool classOperand = t->isClassOrUnion();
  // An enumeration's own operator functions (operator++(Level &)) take it
  // as it is, where a built-in one promotes it or refuses a step: a usable
  // one is the choice.
  if (t->isEnum() && request.scope) {
    if (CpppObjectInfo* candidate = request.scope->lookup(op->getIdentifier(), true, false)) {
      CpppTypeInfo* arguments[2] = {nullptr, type};
      CpppAst* object = CpppSpec::emptyExpr;
      CpppMatch found;
      matchCandidates(found, candidate, 1, arguments + 1, false, object, request);
      if (candidate && (found.kind <= 7 || found.kind == 9)) {
        match = found;
        return candidate;
      }
    }
  }
  if (classOperand) {
    CpppObjectInfo* candidate = t->classScope() ? t->classScope()->lookup(op->getIdentifier(), true, false) : nullptr;
    if (candidate) {
      CpppTypeInfo* arguments[2] = {nullptr, objectTypeOf(son(1), type)};
      CpppAst* object = CpppSpec::emptyExpr;
      matchCandidates(match, candidate, 1, arguments + 1, false, object, request);
      if (candidate && (match.kind <= 7 || match.kind == 9)) return candidate;
    }
    // A step changes the object itself: a converted value cannot take it.
    if (s == "++" || s == "--") {
      match.kind = 10;
      return nullptr;
    }
    CpppMatch conversion;
    CpppTypeInfo* converted = t->scalarConversionType(conversion);
    if (CpppTypeInfo::isUndefined(converted) || !converted) {
      match.kind = 10;
      return nullptr;
    }
    t = operandType(converted);
  }
  bool lvalueOp = s == "++" || s == "--";
  Builtin b;
  bool failed = false;
  bool reported = false;  // one message per error: the expression adds none
  if (t->isArithmetic()) {
    if (s == "*") report(request, formatMessage(313, "*", type->messageText()), this);
    CpppTypeInfo* p = t->commonArithmeticType(t, this);
    if (CpppTypeInfo::isUndefined(p) || ((p->isBit() || p->isSbit()) && s != "~" && s != "!") ||
        (p->isFloating() && s == "~") || (t->basicKind() == kTypeBool && s == "--") || (t->isEnum() && lvalueOp)) {
      if (s != "*") report(request, formatMessage(313, s, type->messageText()), this);
      failed = reported = true;
    } else if (s == "!") {
      b = makeBuiltin(op, t, nullptr, CpppTypes::boolType, request);
    } else if (lvalueOp && (constOperand(son(1), type) || !son(1)->isLvalue())) {
      report(request, formatMessage(310), this);
      failed = reported = true;
    } else {
      // ++ and -- work on the object itself: no conversion of the operand.
      b = makeBuiltin(op, lvalueOp ? type : p, nullptr, lvalueOp ? t : p, request);
      if (lvalueOp) b.first = nullptr;
    }
  } else if (t->isPointerOrArray()) {
    if (s == "*") {
      CpppTypeInfo* pointee = t->baseType;
      if (t->isVoidPointer()) report(request, formatMessage(410), this);
      b = makeBuiltin(op, t, nullptr, pointee, request);
      // A pointer is read as it is; a class operand first becomes the
      // pointer its conversion function gives.
      if (!classOperand) b.first = nullptr;
      if (pointee->stripRefAndQual()->isFunction()) {
        match.kind = 0;
        lastProposal = Proposal{this, b, false};
        return b.function;
      }
    } else if (lvalueOp) {
      if (constOperand(son(1), type) || !son(1)->isLvalue()) {
        report(request, formatMessage(310), this);
        failed = reported = true;
      } else {
        b = makeBuiltin(op, type, nullptr, t, request);
        b.first = nullptr;
      }
    } else if (s == "!") {
      // A pointer is tested as it is; a class operand first becomes the
      // pointer its conversion function gives.
      b = makeBuiltin(op, t, nullptr, CpppTypes::boolType, request);
      if (!classOperand) b.first = nullptr;
    } else {
      failed = true;
    }
  } else {
    failed = true;
  }
  if (reported) return errorFunction(request);
  if (failed || !b.function) {
    match.kind = 10;
    return nullptr;
  }
  match.kind = 0;
  lastProposal = Proposal{this, b, true};
  return b.function;
}

// ---------------------------------------------------------------- binary

namespace {

// A class the translator could give no assignment. The member-pointer
// record makes none by design: its objects are copied as structures.
bool lacksAssignment(CpppTypeInfo* type) {
  if ((type->kind != kTypeClass && type->kind != kTypeUnion) || type->hasAssignment()) return false;
  auto* cls = static_cast<CpppAst_Type_Class*>(type);
  return cls->memberScope && !cls->flags[CpppAst_Type_Class::kNoGeneratedCopyMembers];
}

// A constant shift count below 0 or not below the width of the promoted
// left operand (16 bits for an int) shifts out every bit in C, or worse:
// warning 111, at the shift.
// (A class operand's operator function, or its scalar conversion, is no
// built-in shift of the left operand's type: only integral operands count.)
void warnShiftCount(CpppResolveRequest& request, CpppAst* shift, CpppTypeInfo* left, CpppAst* count) {
  left = left->stripRefAndQual();
  CpppTypeInfo* promoted = left->isIntegral() && !left->isEnum() ? left->integralPromotion() : nullptr;
  int32_t value = 0;
  if (!promoted || CpppTypeInfo::isUndefined(promoted) || !count->getIntConstant(value) || !request.context) return;
  if (value >= 0 && value < promoted->size) return;
  request.context->report(shift, formatMessage(111, value, promoted->size - 1, promoted->messageText()));
}

}  // namespace

CpppAst* CpppAst_BinaryExpr::proposeOperator(CpppMatch& match, CpppResolveRequest& request) {
  CpppAst* op = son(0);
  if (!cpppNodeAs<CpppAst_SimpleName>(op)) return nullptr;
  CpppTypeInfo* left = resolveSon(1, request);
  CpppTypeInfo* right = resolveSon(2, request);
  if (CpppTypeInfo::isUndefined(left) || CpppTypeInfo::isUndefined(right)) return errorFunction(request);
  std::string s = spellingOf(op);
  if (oneOf(s, {"=", "+=", "-=", "*=", "/=", "%=", "^=", "&=", "|=", "<<=", ">>=", "++", "--"}))
    left = designateSon(this, 1, left, request);
  CpppTypeInfo* l = operandType(left);
  CpppTypeInfo* r = operandType(right);
  // A function operand (a reference to one, `*p` of a pointer to one) is
  // its address, as a function's name is.
  if (l->isFunctionWithoutThis()) l = l->pointerTo(request.context, this);
  if (r->isFunctionWithoutThis()) r = r->pointerTo(request.context, this);

  // The user operator functions, and the scalar conversions of class
  // operands.
  CpppMatch user;
  CpppObjectInfo* userFunction = nullptr;
  // An enumeration operand reaches the user's operator functions too
  // (operator+(Level, int)): they take it as it is, where a built-in one
  // promotes it, so a usable one wins below.
  if (l->isClassOrUnion() || r->isClassOrUnion() || l->isEnum() || r->isEnum()) {
    userFunction = userCandidates(op, left, request);
    if (userFunction) {
      CpppTypeInfo* arguments[3] = {nullptr, objectTypeOf(son(1), left), right};
      CpppAst* object = CpppSpec::emptyExpr;
      matchCandidates(user, userFunction, 2, arguments + 1, false, object, request);
    }
    // A class on the left of a compound assignment or a step is never
    // converted to reach a built-in one: only its own operators serve.
    if (l->isClassOrUnion() && oneOf(s, {"+=", "-=", "*=", "/=", "%=", "^=", "&=", "|=", "<<=", ">>=", "++", "--"})) {
      match = user;
      return user.unusable() ? nullptr : userFunction;
    }
    for (CpppTypeInfo** side : {&l, &r}) {
      if (!(*side)->isClassOrUnion()) continue;
      CpppMatch conversion;
      CpppTypeInfo* converted = (*side)->scalarConversionType(conversion);
      if (!converted || CpppTypeInfo::isUndefined(converted)) {
        match = user;
        return user.unusable() ? nullptr : userFunction;
      }
      *side = operandType(converted);
    }
  }
  bool userFailed = !userFunction || user.unusable();
  // A class object is assigned by its class's operator= (declared or
  // generated) whenever that one matches: the built-in struct copy, which
  // would lose to it below, is not made (a function object and its types
  // per assigned class).
  if (!userFailed && s == "=" && l->isClassOrUnion()) {
    match = user;
    return userFunction;
  }
  auto fail = [&](const CpppMessage& message) -> CpppAst* {
    if (!userFailed) {
      match = user;
      return userFunction;
    }
    report(request, message, this);
    return errorFunction(request);
  };

  Builtin b;
  bool convertFirst = true;
  bool leftLvalue = son(1)->isLvalue() && !namesThis(son(1));
  bool leftConst = constOperand(son(1), left);
  bool arithmetic = l->isArithmetic() && r->isArithmetic();
  const std::string text = op->getIdentifier().text();
  // A name of several functions compared or tested has no pointer type to
  // choose one by.
  if (userFailed && (isComparison(s) || oneOf(s, {"&&", "||"})) &&
      (CpppExpressions::refuseUnchosenOverloads(son(1), request) ||
       CpppExpressions::refuseUnchosenOverloads(son(2), request)))
    return errorFunction(request);
  if (oneOf(s, {"=", "++", "--"})) {
    if (s != "=" && steppedFunction(this, left, request)) return errorFunction(request);
    if (!leftLvalue) return fail(formatMessage(s == "=" ? 310 : 312));
    // A step of an enumeration would give it an int; a bool counts up only
    // (b-- is refused as --b is).
    if (s != "=" && l->isEnum()) return fail(formatMessage(313, text, left->messageText()));
    if (s == "--" && l->basicKind() == kTypeBool) return fail(formatMessage(313, text, left->messageText()));
    // A function is no object to assign.
    if (s == "=" && operandIsFunction(this, left)) return fail(formatMessage(310));
    bool exempt = initAssign() || (request.context->lowerFlag && left->isConst());
    if (leftConst && !exempt) return fail(formatMessage(310));
    // A class left without an assignment (a reference or const member, or
    // a part without one) is not copied as a plain structure.
    if (s == "=" && userFailed && !operatorFixed() && !initAssign() && lacksAssignment(l))
      return fail(formatMessage(349, l->messageText()));
    // A volatile class object is assigned, or assigned from, only by an
    // operator= that takes it so (the generated one does not).
    auto volatileObject = [](CpppTypeInfo* type) {
      return (type->isReference() ? type->removeReference() : type)->isVolatile();
    };
    if (s == "=" && userFailed && !operatorFixed() && !initAssign() && l->isClassOrUnion() &&
        (volatileObject(left) || volatileObject(right)))
      return fail(formatMessage(208, "operator="));
    b = makeBuiltin(op, l, l, l, request);
    convertFirst = false;
    // A function pointer or member-function pointer on the left selects the
    // function the right operand names; a data member's pointer checks the
    // member's type.
    if (s == "=" && l->isFunctionPointer()) l->checkFunctionAddress(son(2), request, true);
    if (s == "=" && l->isMemberPointer()) l->checkMemberAddress(son(2), request, true);
    // Assignments the lowering makes keep their right operand.
    if (operatorFixed() || initAssign() || s != "=") b.second = nullptr;
  } else if (arithmetic && (l->isBit() || l->isSbit()) && oneOf(s, {"+=", "-=", "*=", "/=", "%=", "<<=", ">>="})) {
    return fail(formatMessage(403, text));
  } else if ((l->isBit() && r->isBit()) || (l->isSbit() && r->isSbit())) {
    if (!oneOf(s, {"&", "|", "^"})) return fail(formatMessage(403, text));
    b = makeBuiltin(op, l, l, l, request);
  } else if (arithmetic && oneOf(s, {"+=", "-=", "*=", "/=", "%=", "^=", "&=", "|=", "<<=", ">>="})) {
    if (userFailed && oneOf(s, {"<<=", ">>="})) warnShiftCount(request, this, left, son(2));
    if (!leftLvalue || leftConst) return fail(formatMessage(311));
    // So would a compound assignment to it.
    if (l->isEnum()) return fail(formatMessage(313, text, left->messageText()));
    if (l->basicKind() == kTypeBool) return fail(formatMessage(308));
    if (l->isFloating() && !oneOf(s, {"+=", "-=", "*=", "/="})) {
      b = Builtin();
    } else {
      b = makeBuiltin(op, left, l, l, request);
      convertFirst = false;
    }
  } else if (arithmetic && oneOf(s, {"&&", "||"})) {
    b = makeBuiltin(op, CpppTypes::boolType, CpppTypes::boolType, CpppTypes::boolType, request);
    convertFirst = false;
    b.first = b.second = nullptr;  // the C operators take any scalar
  } else if (arithmetic) {
    if (userFailed && oneOf(s, {"<<", ">>"})) warnShiftCount(request, this, left, son(2));
    CpppTypeInfo* c = l->commonArithmeticType(r, this);
    if (!CpppTypeInfo::isUndefined(c) && !(c->isFloating() && oneOf(s, {"%", "^", "&", "|", "<<", ">>"})))
      b = makeBuiltin(op, c, c, isComparison(s) ? CpppTypes::boolType : c, request);
  } else if (l->isPointerOrArray() && r->isPointerOrArray()) {
    CpppTypeInfo* voidPointer = CpppTypes::pointerToVoid;
    if (isComparison(s) || oneOf(s, {"&&", "||"})) {
      // Two pointers compare when one converts to the other's type (int *
      // and char * do not).
      if (isComparison(s) && !l->isMemberPointer() && !r->isMemberPointer() &&
          CpppTypeInfo::isUndefined(
              l->stripRefAndQual()->decayedType()->commonPointerType(r->stripRefAndQual()->decayedType(), this)))
        return fail(formatMessage(309));
      if (isComparison(s) && l->isMemberPointer() && r->isMemberPointer() && !memberPointersMeet(l, r))
        return fail(formatMessage(309));
      if (isComparison(s) && codeAddressBesideVoidPointer(l, r)) return fail(formatMessage(309));
      b = makeBuiltin(op, voidPointer, voidPointer, CpppTypes::boolType, request);
      b.first = b.second = nullptr;  // pointers compare as they are in C
    } else if (s == "-" && !(l->baseType && withoutElementSize(l->baseType))) {
      CpppTypeInfo* common = l->commonPointerType(r, this);
      if (CpppTypeInfo::isUndefined(common)) return fail(formatMessage(309));
      b = makeBuiltin(op, common, common, CpppTypes::intType, request);
      b.first = b.second = nullptr;
    }
  } else if (l->isPointerOrArray() && r->isArithmetic() && !r->isFloating()) {
    // A pointer steps by whole elements: a floating operand is refused. A
    // compound assignment needs a pointer object it may change.
    if (oneOf(s, {"+=", "-="}) && (!leftLvalue || leftConst)) return fail(formatMessage(311));
    b = pointerArithmetic(op, s, l, true, CpppExpressions::isNullConstant(son(2)), request);
  } else if (l->isArithmetic() && !l->isFloating() && r->isPointerOrArray()) {
    b = pointerArithmetic(op, s, r, false, CpppExpressions::isNullConstant(son(1)), request);
  }

  if (!b.function) {
    if (userFailed) {
      match.kind = 10;
      return nullptr;
    }
    match = user;
    return userFunction;
  }
  // A class object is assigned by its class's operator= (declared or
  // generated); the built-in struct copy serves only classes without one.
  if (!userFailed && s == "=" && operandType(left)->isClassOrUnion()) {
    match = user;
    return userFunction;
  }
  if (!userFailed) {
    // Both compete: the better match wins, equal ones are ambiguous.
    CpppMatch builtin;
    CpppObjectInfo* candidate = b.function;
    CpppTypeInfo* arguments[3] = {nullptr, left, s == "=" ? l : right};
    CpppAst* object = CpppSpec::emptyExpr;
    matchCandidates(builtin, candidate, 2, arguments + 1, true, object, request);
    if (!candidate || builtin.unusable()) {
      match = user;
      return userFunction;
    }
    // Operand by operand first: one no worse at any operand and better at
    // one wins. Where each is better at one operand (ambiguous in ISO C++)
    // the worst conversions decide, as g++ lets them: `ring << 'c'` with
    // a member operator<<(unsigned char) beside a conversion to bool takes
    // the member. Two user conversions (through different functions) are
    // no better than each other there: `fixed < 1` with Fixed(int), an
    // operator int() and a member operator<(const Fixed &) is ambiguous.
    CpppTypeInfo* userOperands[3] = {nullptr, objectTypeOf(son(1), left), right};
    int32_t order = operandOrder(this, userFunction, userOperands + 1, b.function, arguments + 1, 2, request);
    if (order == 2 && user.kind == 6 && builtin.kind == 6)
      order = 0;
    else if (order != -1 && order != 1)
      order = user.compare(builtin, false);
    if (order < 0) {
      match = user;
      return userFunction;
    }
    if (order == 0) {
      match = user;
      match.kind = 9;
      return nullptr;
    }
    match = builtin;
  } else {
    match.kind = 0;
  }
  // A class operand of a built-in is converted to the scalar it stands
  // for (a pointer moved, compared or tested, a value), even where a
  // scalar operand of that place stays as it is. The assignments and
  // steps never convert their class left operand.
  if (!oneOf(s, {"=", "++", "--"})) {
    if (operandType(left)->isClassOrUnion() && (!b.first || !convertFirst)) {
      b.first = l;
      convertFirst = true;
    }
    if (operandType(right)->isClassOrUnion() && !b.second) b.second = r;
  }
  lastProposal = Proposal{this, b, convertFirst};
  return b.function;
}

// ---------------------------------------------------------------- comma, boolean, index

namespace {

// The end of the frame that a && or || operand was resolved in. With
// temporaries there and plain operands, the expression becomes the
// conditional that evaluates them only with the operand (a class operand
// is first converted to bool there); otherwise the items go to the
// enclosing frame. Returns the lowered expression, or null.
CpppAst* finishRightOperand(CpppAst* node, CpppTypeInfo* left, CpppTypeInfo*& right, CpppResolveRequest& request) {
  CpppSemContext& context = *request.context;
  bool plain = !CpppTypeInfo::isUndefined(left) && !CpppTypeInfo::isUndefined(right) &&
               !operandType(left)->isClassOrUnion();
  if (plain && context.temporaries.count > 0 && operandType(right) != CpppTypes::boolType) {
    right = node->convertCondition(2, context);
    plain = !CpppTypeInfo::isUndefined(right);
  }
  if (!plain || context.temporaries.count == 0 || node->semError) {
    CpppRefList items = context.temporaries;
    context.popTemporaries();
    context.temporaries.appendAll(items);
    return nullptr;
  }
  CpppStatements::ChoicePart part;
  CpppRefList declarations;
  part.temporaries = context.collectTemporaries(node, part.setup, part.cleanup, declarations);
  request.resolvedObject = nullptr;
  return CpppStatements::lowerShortCircuit(node, part, declarations, context);
}

}  // namespace

CpppAst* CpppAst_BuiltinBinaryExpr::semExprResolve(CpppResolveRequest& request) {
  request.wantFunction = 0;
  CpppTypeInfo* left = resolveSon(1, request);
  // The right operand of && and || runs only when the left one says so.
  // Its temporaries are collected in a frame of their own and made only
  // when it is evaluated.
  bool conditional = std::string_view(kindName) == "BoolExpr";
  CpppSemContext& context = *request.context;
  // A member-pointer operand of && or || is the test of its record; the
  // name of several functions is tested by no pointer type.
  auto testMemberPointer = [&](int32_t i, CpppTypeInfo* type) -> CpppTypeInfo* {
    if (conditional && CpppExpressions::refuseUnchosenOverloads(son(i), request)) return CpppTypes::undefinedType;
    CpppAst* test = conditional ? CpppExpressions::memberPointerIsSet(son(i), request) : nullptr;
    if (!test) return type;
    setSon(i, test);
    return test->semExprType();
  };
  left = testMemberPointer(1, left);
  // A class left operand is tested through its conversion, made before the
  // right operand's frame opens: the right operand's temporaries then stay
  // with it and are made only when it runs. A user && or || keeps both.
  if (conditional && !CpppTypeInfo::isUndefined(left) && operandType(left)->isClassOrUnion() &&
      !userCandidates(son(0), left, request)) {
    CpppMatch conversion;
    CpppTypeInfo* scalar = operandType(left)->scalarConversionType(conversion);
    if (scalar && !CpppTypeInfo::isUndefined(scalar)) left = convertSon(1, operandType(scalar), context);
  }
  if (conditional) {
    ++context.conditionalOperands;
    context.pushTemporaries();
  }
  CpppTypeInfo* right = testMemberPointer(2, resolveSon(2, request));
  if (conditional) {
    --context.conditionalOperands;
    if (CpppAst* lowered = finishRightOperand(this, left, right, request)) return lowered;
  }
  if (CpppTypeInfo::isUndefined(left) || CpppTypeInfo::isUndefined(right)) {
    markSemError();
    return typedUndefined(this);
  }
  std::string_view kind = kindName.c_str();
  if (operandType(left)->isClassOrUnion() || operandType(right)->isClassOrUnion()) {
    CpppMatch match;
    CpppAst* chosen = proposeOperator(match, request);
    CpppObjectInfo* function = chosen ? chosen->asObjectInfo() : nullptr;
    bool user = function && !cpppNodeAs<CpppAst_Object_BuiltinFunction>(function);
    if (function && (user || kind == "BoolExpr")) {
      lastProposal = Proposal();
      auto* plain = new CpppAst_BinaryExpr(son(0), son(1), son(2));
      plain->setPositionFrom(this);
      CpppAst* holder = plain;
      CpppAst* result = holder->semExprResolve(request);
      return result && result != EMPTY ? result : plain;
    }
    lastProposal = Proposal();
  }
  semSetType(builtinBinaryType(request));
  request.resolvedObject = nullptr;
  return this;
}

CpppTypeInfo* CpppAst_BuiltinBinaryExpr::builtinBinaryType(CpppResolveRequest& request) {
  std::string_view kind = kindName.c_str();
  CpppTypeInfo* left = son(1)->semExprType();
  CpppTypeInfo* right = son(2)->semExprType();
  if (kind == "CommaExpr") {
    // A class value on the left is made and ended only for its effects: its
    // temporary is read through a cast to void, so C sees it discarded.
    if (left && !CpppTypeInfo::isUndefined(left) && !left->isReference() && left->isClassOrUnion() &&
        !son(1)->isLvalue())
      CpppStatements::castSonToVoid(this, 1);
    return right;
  }
  if (kind == "BoolExpr") {
    CpppTypeInfo* l = operandType(left);
    CpppTypeInfo* r = operandType(right);
    if ((l->isArithmetic() || l->isPointer()) && (r->isArithmetic() || r->isPointer())) return CpppTypes::boolType;
    report(request, formatMessage(307), this);
    return CpppTypes::undefinedType;
  }
  // IndexExpr: an integral index into a pointer or an array.
  // An integral index, or a class one that converts to int; a floating
  // index is refused, as C refuses it.
  CpppTypeInfo* index = operandType(right);
  bool integral = index->isIntegral() || index->isBitOrSfrType();
  if (!integral && index->isClassOrUnion()) {
    // The class's conversion function takes part, and the index becomes
    // its int value.
    CpppMatch conversion;
    right->classConversion(conversion, CpppTypes::intType, son(2), true);
    integral = !conversion.unusable();
    if (integral) convertSon(2, CpppTypes::intType, *request.context);
  }
  if (!integral) {
    report(request, formatMessage(305), this);
    return CpppTypes::undefinedType;
  }
  CpppTypeInfo* base = operandType(left);
  if (base->isClassOrUnion()) {
    // A class indexed as a pointer: through its conversion to one.
    CpppMatch conversion;
    CpppTypeInfo* scalar = base->scalarConversionType(conversion);
    if (scalar && !CpppTypeInfo::isUndefined(scalar) && operandType(scalar)->isPointer())
      base = operandType(convertSon(1, operandType(scalar), *request.context));
  }
  // A function (its name is typed as its pointer) has no elements.
  if (!base->isPointerOrArray() || base->isFunctionPointer() || base->isMemberPointer()) {
    report(request, formatMessage(306), this);
    return CpppTypes::undefinedType;
  }
  return base->baseType;
}
