// Applying a chosen match: the conversions of the argument's position are
// applied in order, each around the result of the one before. A built-in
// conversion becomes a BuiltinCast, a converting function a unary
// expression of that function (recorded as a temporary, since its value is
// an object of its own). Binding a reference tests what is bound: a
// constant or the value of a call needs a temporary, which only a reference
// to const may take.
#include <cstring>
#include <string_view>

#include "Converter/semantics/Addresses.h"
#include "Converter/semantics/Construction.h"
#include "Converter/semantics/DroppedTrees.h"
#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/Match.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/Overload.h"
#include "Converter/semantics/ResolveRequest.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/Statements.h"
#include "Converter/semantics/TypeInfo.h"

namespace {

bool isCommaExpr(CpppAst* node) { return node->kindName == std::string_view("CommaExpr"); }

bool isConstructor(CpppObjectInfo* function) {
  const char* name = function->identifier.text();
  return std::strncmp(name, "constructorclass ", 17) == 0 || std::strncmp(name, "constructorunion ", 17) == 0;
}

void recordTemporary(CpppResolveRequest& request, CpppAst* node) {
  if (request.context) request.context->temporaries.append(node);
}

// Message 253 at the request's node; the conversion node is marked.
void refuseBinding(CpppResolveRequest& request, CpppAst* conversion) {
  CpppDiagSink sink = request.error();
  reportMessage(sink, formatMessage(253)) << endMessage;
  cpppState().translationError = true;
  conversion->markSemError();
}

// A scalar rvalue bound to a reference to const: the cast's operand V
// becomes `*(t = V, &t)` with a temporary t of V's type, so the value is
// computed where it stands (after a comma's left operand, only when `&&`
// takes its right one), not before the whole statement.
void bindThroughTemporary(CpppResolveRequest& request, CpppAst* cast) {
  if (!request.context) return;
  CpppSemContext& context = *request.context;
  CpppAst* value = cast->son(1);
  CpppTypeInfo* held = value->semExprType()->removeQualifier();
  CpppAst* declaration = nullptr;
  CpppObjectInfo* temporary = CpppStatements::makeTemporary(context, held, declaration);
  context.temporaries.append(declaration);
  CpppAst* set = CpppStatements::store(CpppStatements::nameOf(temporary, held, value), value, held);
  CpppAst* address = CpppStatements::addressOf(context, CpppStatements::nameOf(temporary, held, value), held);
  auto* designated =
      new CpppAst_UnaryExpr(CpppExpressions::operatorNode("*"), CpppStatements::comma(set, address));
  designated->setPositionFrom(value);
  designated->semSetType(held);
  designated->sonArraySlotFix(1);
  cast->setSon(1, designated);
  cast->sonArraySlotFix(1);
}

// The built-in conversion of E to T; A is the argument as the call had it.
// madeObject: an earlier conversion of the argument made E's object (a
// converting constructor, a conversion function returning a value).
CpppAst* builtinConversion(CpppAst* argument, CpppAst* expression, CpppTypeInfo* target, CpppResolveRequest& request,
                           bool flag, bool madeObject) {
  auto* cast = new CpppAst_BuiltinCast(target, expression);
  cast->implicitCast = flag ? 1 : 0;
  cast->setPositionFrom(expression);
  if (!target->isReference()) {
    if (!cast->semCheckCast(request.context)) cast->markSemError();
    CpppExpressions::noteNullMemberPointer(request.context, cast);
    return cast;
  }
  // (A reference to const volatile takes no temporary either.)
  bool referredConst = takesTemporary(target);
  // A literal or a folded value has no object; a named constant object is
  // bound like any other lvalue, and so is a string literal's array by a
  // reference to an array.
  bool arrayBound = target->removeReference()->removeQualifier()->isArray() && CpppExpressions::bindsAsObject(argument);
  if (argument->isConstant() && !argument->isLvalue() && !arrayBound) {
    if (referredConst)
      recordTemporary(request, cast);
    else
      refuseBinding(request, cast);
    return cast;
  }
  // A function (or a choice of functions), though typed as its pointer, is
  // the object a reference to a function binds.
  if (CpppAddresses::bindsFunction(target, argument)) {
    if (!cast->semCheckCast(request.context)) cast->markSemError();
    return cast;
  }
  // A function's address is a value, not an object a reference to a
  // pointer could bind: only a reference to const takes it, held in a
  // temporary.
  if (CpppAddresses::isFunctionAddress(argument)) {
    if (!cast->semCheckCast(request.context))
      cast->markSemError();
    else if (referredConst)
      bindThroughTemporary(request, cast);
    else
      refuseBinding(request, cast);
    return cast;
  }
  CpppAst* operand = argument->castOperand();
  CpppTypeInfo* expressionType = expression->semExprType();
  bool value = expressionType && !expressionType->isReference();
  // The object a user conversion made is a temporary, whatever the
  // argument was: only a reference to const takes it (Sample & given an
  // int through Sample(int)).
  if (madeObject && value && !referredConst) {
    refuseBinding(request, cast);
    return cast;
  }
  if (!((operand->isCall() || isCommaExpr(operand)) && value)) {
    if (!cast->semCheckCast(request.context)) {
      cast->markSemError();
      return cast;
    }
    // A value that an earlier conversion of this argument made (a char
    // variable converted to int for an "int &") is no lvalue: a reference to
    // const gets it as a temporary, as a constant; any other reference
    // cannot take it. A class value converted to its base, and a value that
    // only gained a qualifier, stay the argument's object.
    CpppTypeInfo* argumentType = argument->semExprType();
    bool sameObject = argumentType && argumentType->stripRefAndQual() == target->removeReference()->stripRefAndQual();
    bool converted = expression != argument && value && !expressionType->isClassOrUnion() && !sameObject;
    if (converted) {
      // The converted value is held in a temporary of its own type, which
      // the reference binds; the argument's object has another type.
      if (referredConst)
        recordTemporary(request, expression);
      else
        refuseBinding(request, cast);
    } else if (value && !expressionType->isClassOrUnion() && !CpppExpressions::bindsAsObject(argument)) {
      // A scalar rvalue (x + y, -x, x++) has no object: a reference to
      // const binds a temporary holding it, any other cannot take it.
      if (referredConst)
        bindThroughTemporary(request, cast);
      else
        refuseBinding(request, cast);
    } else if (value && !referredConst && !CpppExpressions::bindsAsObject(argument)) {
      // A class rvalue that is no call (T(x), a cast's copy) is a temporary
      // too: only a reference to const takes it.
      refuseBinding(request, cast);
    }
    return cast;
  }
  if (!cast->semCheckCast(request.context)) {
    cast->markSemError();
    return cast;
  }
  if (!expression->isLvalue() && !referredConst) {
    refuseBinding(request, cast);
    return cast;
  }
  // A call's value converted to another scalar type is held after the
  // conversion, in a temporary of the type the reference refers to.
  CpppTypeInfo* argumentType = argument->semExprType();
  bool converted = expression != argument && !expressionType->isClassOrUnion() && argumentType &&
                   argumentType->stripRefAndQual() != target->removeReference()->stripRefAndQual();
  if (converted) {
    recordTemporary(request, expression);
    return cast;
  }
  if (!(expressionType->isClassOrUnion() && isCommaExpr(operand))) {
    recordTemporary(request, argument);
    return cast;
  }
  // A class value of a comma expression is its right operand's object: the
  // reference binds to `*(l, &r)`, since C has no address of a comma.
  if (request.context && CpppStatements::designatesRightOperand(operand)) {
    CpppTypeInfo* object = target->removeReference();
    auto* designated = new CpppAst_UnaryExpr(CpppExpressions::operatorNode("*"),
                                             CpppStatements::addressOf(*request.context, expression, object));
    designated->setPositionFrom(expression);
    designated->semSetType(object);
    designated->sonArraySlotFix(1);
    cast->setSon(1, designated);
    cast->sonArraySlotFix(1);
  }
  return cast;
}

}  // namespace

CpppAst* CpppMatch::applyConversion(CpppAst* argument, int32_t position, CpppResolveRequest& request, bool flag) {
  if (!list || position < skipped) return argument;
  CpppMatchList* chunk = list->at(position);
  if (!chunk || chunk->count == 0) return argument;
  // A reference binds to the object a built-in assignment assigned: the
  // conversions apply to that object.
  CpppAst* last = chunk->data[chunk->count - 1];
  CpppTypeInfo* bound = last ? last->asTypeInfo() : nullptr;
  if (bound && bound->isReference() && request.context)
    if (CpppAst* object = CpppStatements::boundObject(argument, bound, *request.context, argument))
      argument = object;
  const bool bindsObject = bound && bound->isReference() && argument->isLvalue();
  CpppAst* expression = argument;
  bool madeObject = false;
  for (int32_t i = 0; i < chunk->count; ++i) {
    CpppAst* item = chunk->items[i];
    CpppTypeInfo* target = chunk->data[i] ? chunk->data[i]->asTypeInfo() : nullptr;
    CpppObjectInfo* function = item->asObjectInfo();
    CpppAst* conversion;
    if (item == convertBuiltin() || !function) {
      conversion = builtinConversion(argument, expression, target, request, flag, madeObject);
    } else {
      conversion = new CpppAst_UnaryExpr();
      conversion->addSon2(function, expression);
      conversion->setPositionFrom(expression);
      recordTemporary(request, conversion);
      markConstructionCall(conversion);  // a converting constructor's expression form
    }
    // A named constant on its way to a reference stays its object: a folded
    // value would bind a copy.
    CpppAst* folded = bindsObject ? EMPTY : conversion->semResultObject();
    if (folded && folded != EMPTY) {
      // The cast made here for a value that folded is dropped at once (a
      // fresh literal stands for it; its operand stays with its holder): a
      // cast to a reference or a member pointer may be a temporary.
      if (function == nullptr || item == convertBuiltin())
        if (folded != conversion && target && !target->isReference() && !target->isMemberPointer())
          CpppDroppedTrees::releaseShell(conversion);
      conversion = folded;
    }
    if (function && item != convertBuiltin() && isConstructor(function))
      conversion->semSetType(function->type->memberClass());
    else
      conversion->semSetType(target);
    if (function && item != convertBuiltin()) madeObject = !conversion->semExprType()->isReference();
    expression = conversion;
  }
  // A chunk that lost a pair cannot be applied whole.
  if (chunk->overflowed) expression->markSemError();
  return expression;
}

CpppAst* CpppMatch::convertOperand(CpppAst* operand, int32_t index, CpppResolveRequest& request, bool flag) {
  return applyConversion(operand, index, request, flag);
}

void applyArgumentConversions(CpppAst* call, CpppMatch& match, CpppResolveRequest& request) {
  for (int32_t i = 0; i + 1 < call->sonCount(); ++i) {
    CpppAst* argument = call->son(i + 1);
    CpppAst* converted = match.applyConversion(argument, i, request, true);
    if (converted != argument) call->setSon(i + 1, converted);
  }
}

void CpppAst::applyConversions(CpppMatch& match, CpppResolveRequest& request) {
  applyArgumentConversions(this, match, request);
}
