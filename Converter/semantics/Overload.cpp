// Argument matching and overload choice, and the thin forms the call and
// operator resolution use. The choice walks the chain once and keeps the
// best record so far, so it is linear in the number of candidates; each
// candidate costs one ranking per parameter.
#include "Converter/semantics/Overload.h"

#include <cstring>
#include <string_view>

#include "Converter/frontend/NodeCast.h"
#include "Converter/frontend/ParserNodes.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/ResolveRequest.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/Statements.h"
#include "Converter/semantics/TypeInfo.h"

using namespace CpppTypes;

namespace {

bool isRealObject(CpppAst* object) { return object && object != EMPTY && object != CpppSpec::emptyExpr; }

bool isDefaultList(CpppAst* defaults) { return defaults && defaults != EMPTY && defaults != CpppSpec::emptyExpr; }

// The static member functions whose calls name their class without an
// object: operator new and delete.
bool isAllocationFunction(CpppObjectInfo* function) {
  if (!function->type || function->type->basicKind() != kTypeStaticMemberFunction) return false;
  const char* name = function->identifier.text();
  for (const char* allocation : {"operatornew", "operatordelete", "operatornew_array", "operatordelete_array"})
    if (std::strcmp(name, allocation) == 0) return true;
  return false;
}

// A constructor's or destructor's type: they return the second void, and
// either works on a const object.
bool isStructor(CpppTypeInfo* function) {
  CpppTypeInfo* result = function->baseType;
  return result && result != CpppTypes::voidType && (result == CpppTypes::noType || result->kind == kTypeVoid);
}

// The function type a candidate is called through.
CpppTypeInfo* calledType(CpppObjectInfo* candidate) {
  CpppTypeInfo* type = candidate->type->stripRefAndQual();
  if (type->kind == kTypeMemberPointer) type = type->baseType->stripRefAndQual();
  return type;
}

// The argument node at an index of a call still in its parsed form
// (operator "()", callee, ExprList), or null for any other caller.
CpppAst* parsedArgument(CpppAst* caller, int32_t index) {
  if (!caller || !cpppNodeAs<CpppAst_CallExpr>(caller) || caller->sonCount() != 3) return nullptr;
  CpppAst* list = caller->son(2);
  if (list->kindName.code() != kKind_ExprList || index >= list->sonCount()) return nullptr;
  return list->son(index);
}

// A reference that is not to const (or is to const volatile) never binds
// an rvalue (x + 1, a constant, a call's value, a class temporary): such a
// parameter is not viable for it.
bool bindsRvalueToPlainReference(CpppTypeInfo* parameter, CpppAst* argument) {
  if (!argument || !parameter->isReference() || takesTemporary(parameter)) return false;
  CpppTypeInfo* type = argument->semExprType();
  if (!type || CpppTypeInfo::isUndefined(type) || type->isReference()) return false;
  return !argument->isLvalue();
}

// Whether a reference to `referred` designates an object of type `given`
// itself: the same type, or a class derived from the referred class.
bool designatesObjectOf(CpppTypeInfo* referred, CpppTypeInfo* given) {
  referred = referred->stripRefAndQual();
  given = given->stripRefAndQual();
  return referred == given || (referred->isClass() && given->isClass() && referred->isBaseClassOf(given));
}

// A reference that is not to const never binds a value that a conversion
// made on the way: the object of a converting constructor or of a
// conversion function returning a value, or a value of another type than
// the argument's (a char for an "int &"). Walks the position's conversions
// from the argument, an lvalue: such a parameter is not viable for it.
bool bindsConvertedValueToPlainReference(const CpppMatch& position, CpppTypeInfo* argument, CpppTypeInfo* parameter) {
  if (!parameter->isReference() || takesTemporary(parameter) || !position.list) return false;
  if (!argument || CpppTypeInfo::isUndefined(argument)) return false;
  CpppTypeInfo* held = argument->isReference() ? argument->removeReference() : argument;
  bool object = true;
  const CpppMatchList* chunk = position.list;
  for (int32_t i = 0; i < chunk->count; ++i) {
    CpppAst* item = chunk->items[i];
    CpppTypeInfo* target = chunk->data[i] ? chunk->data[i]->asTypeInfo() : nullptr;
    if (!target || CpppTypeInfo::isUndefined(target)) return false;
    if (item != convertBuiltin() && item->asObjectInfo()) {
      // A converting function: only a result that is a reference is an object.
      object = target->isReference();
      held = object ? target->removeReference() : target;
      continue;
    }
    if (target->isReference()) {
      if (!object || !designatesObjectOf(target->removeReference(), held)) return true;
      held = target->removeReference();
      continue;
    }
    if (!designatesObjectOf(target, held)) object = false;
    held = target;
  }
  return false;
}

// A by-value parameter takes a copy of the argument's value: the const or
// volatile of either (a literal is a const int) makes no conversion there,
// though the ranking calls it 2 as a pointee needs. m(int) and
// m(const int &) take m(4) alike.
void copiesAsIs(CpppMatch& position, CpppTypeInfo* argument, CpppTypeInfo* parameter) {
  if (position.kind == 2 && !parameter->isReference() && argument->stripRefAndQual() == parameter->stripRefAndQual())
    position.kind = 1;
}

// The operand node at an argument index of a call (its parsed argument) or
// of an operator expression (operator, operands), or null.
CpppAst* operandNode(CpppAst* caller, int32_t index) {
  if (!caller || cpppNodeAs<CpppAst_CallExpr>(caller)) return parsedArgument(caller, index);
  if (!cpppNodeAs<CpppAst_OperExpr>(caller) || index + 1 >= caller->sonCount()) return nullptr;
  return caller->son(index + 1);
}

// A reference that is not to const never binds a const object of its own
// class or type (or of a class derived from it), a member of a const object
// included: that would drop the const; nor a volatile one unless it is to
// volatile. A constant that is no object (the binding refuses it as an
// rvalue) is left to the binding; a named constant object is an lvalue
// whose const is dropped. Without the operand (a choice asked on types
// alone) the argument's type decides: a const value, object or constant,
// binds no such reference either way.
bool dropsConst(CpppTypeInfo* parameter, CpppTypeInfo* argument, CpppAst* operand) {
  if (!parameter->isReference() || parameter->removeReference()->isConst()) return false;
  if ((operand && operand->isConstant() && !operand->isLvalue()) || !argument || CpppTypeInfo::isUndefined(argument))
    return false;
  CpppTypeInfo* object = argument->isReference() ? argument->removeReference() : argument;
  bool constAccess = operand && operand->marksIfAny() && operand->marksIfAny()->constAccess;
  bool dropsVolatile = object->isVolatile() && !parameter->removeReference()->isVolatile();
  if (!object->isConst() && !constAccess && !dropsVolatile) return false;
  return designatesObjectOf(parameter->removeReference(), object);
}

// What a parameter binds to when it is a reference, or, for the object
// parameter of a member function, what its pointer points to; null for any
// other parameter.
CpppTypeInfo* boundType(CpppTypeInfo* parameter, bool objectParameter) {
  if (parameter->isReference()) return parameter->removeReference();
  if (!objectParameter) return nullptr;
  CpppTypeInfo* pointer = parameter->stripRefAndQual();
  return pointer->isPointer() ? pointer->baseType : nullptr;
}

// What a pointer parameter points to, or null: the pointer a candidate's
// conversion only qualifies. A null constant reaches every pointer alike,
// so it makes no pointer less qualified than another.
CpppTypeInfo* pointedType(CpppTypeInfo* parameter, CpppTypeInfo* argument) {
  CpppTypeInfo* pointer = parameter->stripRefAndQual();
  if (pointer->kind != kTypePointer || !argument || argument->isNullConstant()) return nullptr;
  return pointer->baseType;
}

// A pointer to one class passed for a pointer to another class that is not
// one of its bases: no conversion reaches it (a pointer converts to a base's
// pointer only, and converts through no constructor or conversion
// function), so the candidate is refused without the full ranking, with the
// record that ranking gives.
bool unrelatedClassPointers(CpppTypeInfo* argument, CpppTypeInfo* parameter) {
  if (argument->kind != kTypePointer || parameter->kind != kTypePointer) return false;
  CpppTypeInfo* from = argument->baseType;
  CpppTypeInfo* to = parameter->baseType;
  if (!from || !to || from == to || from->kind != kTypeClass || to->kind != kTypeClass) return false;
  return from->baseClassDistance(to) == 0;
}

// -1 when a binds to a type less qualified than b's (its const and volatile
// are a proper part of b's), 1 the other way, 0 when the two are alike, 3
// when each has a qualifier the other lacks (const beside volatile: neither
// is better), and 2 when they differ in anything else; qualifierOrder
// compares the qualifiers alone.
int32_t qualifierOrder(CpppTypeInfo* a, CpppTypeInfo* b) {
  if (a->memoryType() != b->memoryType()) return 2;
  bool aConst = a->isConst(), aVolatile = a->isVolatile();
  bool bConst = b->isConst(), bVolatile = b->isVolatile();
  if (aConst == bConst && aVolatile == bVolatile) return 0;
  if ((!aConst || bConst) && (!aVolatile || bVolatile)) return -1;
  if ((!bConst || aConst) && (!bVolatile || aVolatile)) return 1;
  return 3;
}

int32_t qualificationOrder(CpppTypeInfo* a, CpppTypeInfo* b) {
  return a->stripRefAndQual() != b->stripRefAndQual() ? 2 : qualifierOrder(a, b);
}

// qualificationOrder over every level of two pointees: a pointer to
// int * goes to int * const * before int const * const *, whose levels hold
// a proper part more of const and volatile; a level qualified across (const
// beside volatile) makes neither better.
int32_t levelsOrder(CpppTypeInfo* a, CpppTypeInfo* b) {
  int32_t order = 0;
  for (;;) {
    CpppTypeInfo* plainA = a->stripRefAndQual();
    CpppTypeInfo* plainB = b->stripRefAndQual();
    bool deeper = plainA != plainB && plainA->kind == kTypePointer && plainB->kind == kTypePointer;
    int32_t here = deeper ? qualifierOrder(a, b) : qualificationOrder(a, b);
    if (here == 2) return 2;
    if (here == 3) return 0;
    if (here != 0) {
      if (order != 0 && order != here) return 0;
      order = here;
    }
    if (!deeper) return order;
    a = plainA->baseType;
    b = plainB->baseType;
  }
}

// Two usable candidates whose parameters, at every position that takes an
// argument, are the same type, bind references to one type with other
// qualifiers (the object parameters of a member function and its const
// overload included) or point to one type with other qualifiers at some
// level: the one whose bindings are never more qualified and
// at least once less qualified is the better, as C++ has it (f(Fix &) takes
// a non-const Fix before f(const Fix &), also beside further parameters,
// where the whole-list records come out alike). -1 a is better, 1 b is, 0
// neither (less qualified at one position, more at another); 2 when the
// lists differ in more than that, or not in qualification at all, so that
// the records decide.
int32_t bindingOrder(CpppTypeInfo* a, CpppTypeInfo* b, int32_t positions, CpppTypeInfo** arguments,
                     int32_t objectOffset) {
  if (a == b) return 2;
  if (a->kind != b->kind) return 2;
  CpppAst* first = a->argumentTypes();
  CpppAst* second = b->argumentTypes();
  if (!first || first == EMPTY || !second || second == EMPTY) return 2;
  if (first->sonCount() < positions || second->sonCount() < positions) return 2;
  bool member = a->kind == kTypeMemberFunction;
  int32_t order = 0;
  for (int32_t i = 0; i < positions; ++i) {
    CpppTypeInfo* p = first->son(i)->asTypeInfo();
    CpppTypeInfo* q = second->son(i)->asTypeInfo();
    if (!p || !q) return 2;
    if (p == q) continue;
    if (p->kind == kTypeEllipsis || q->kind == kTypeEllipsis) return 2;
    CpppTypeInfo* bp = boundType(p, member && i == 0);
    CpppTypeInfo* bq = boundType(q, member && i == 0);
    int32_t here;
    // A value parameter beside a reference to the same type: both take the
    // argument by the same conversion (a copy, or a binding to it or to a
    // temporary), so the position decides nothing (limit(T &, const T)
    // before limit(const T &, const T &) by its first position).
    if (!bp != !bq && !(member && i == 0)) {
      CpppTypeInfo* byValue = bp ? q : p;
      if (byValue->stripRefAndQual() == (bp ? bp : bq)->stripRefAndQual()) continue;
      return 2;
    }
    if (bp && bq) {
      here = qualificationOrder(bp, bq);
      if (here == 3) here = 0;  // const beside volatile: neither binding is better
    } else {
      bool object = member && i == 0;
      CpppTypeInfo* argument = object ? nullptr : arguments[i - objectOffset];
      bp = object || p->isReference() ? nullptr : pointedType(p, argument);
      bq = object || q->isReference() ? nullptr : pointedType(q, argument);
      if (!bp || !bq) return 2;
      here = levelsOrder(bp, bq);
    }
    if (here == 2) return 2;
    if (here == 0) continue;
    if (order != 0 && order != here) return 0;
    order = here;
  }
  return order == 0 ? 2 : order;
}

// Two usable candidates whose whole-list records tie, by their positions'
// ranks: the one no worse at any position and better at one is the better
// (f(long, char) before f(long, int) for (1, 'a'), where int to long makes
// both records alike; a member inherited from a base, whose object
// parameter every candidate converts the same way, likewise). -1 a is
// better, 1 b is, 0 neither, also when the two rank different positions
// (a static member function beside a non-static one, an ellipsis); 2 when
// each is better at one position.
int32_t positionOrderOrMixed(const std::vector<CpppRank>& a, const std::vector<CpppRank>& b) {
  if (a.size() != b.size()) return 0;
  int32_t order = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    int32_t here = a[i].compare(b[i], true);
    if (here == 0) continue;
    if (order != 0 && order != here) return 2;
    order = here;
  }
  return order;
}

int32_t positionOrder(const std::vector<CpppRank>& a, const std::vector<CpppRank>& b) {
  int32_t order = positionOrderOrMixed(a, b);
  return order == 2 ? 0 : order;
}

}  // namespace

void matchArguments(CpppAst* caller, CpppMatch& result, CpppTypeInfo* function, int32_t count,
                    CpppTypeInfo** arguments, CpppAst*& object, CpppAst* defaults, CpppResolveRequest& request,
                    std::vector<CpppRank>* ranks) {
  if (ranks) ranks->clear();
  CpppAst* parameters = function ? function->argumentTypes() : nullptr;
  if (!parameters || parameters == EMPTY) {
    result.set(10);
    return;
  }
  int32_t length = parameters->sonCount();
  if (length == 0 && count == 0) {
    result.set(0);
    return;
  }
  auto parameterAt = [&](int32_t i) { return parameters->son(i)->asTypeInfo(); };
  if (length < count && (length < 1 || parameterAt(length - 1)->kind != kTypeEllipsis)) {
    result.set(10);
    return;
  }
  CpppMatch total(10);
  int32_t offset = 0;
  for (int32_t i = 0; i < length; ++i) {
    CpppTypeInfo* parameter = parameterAt(i);
    CpppMatch position;
    if (i == 0 && function->kind == kTypeMemberFunction) {
      CpppTypeInfo* objectType = voidType;
      if (!isRealObject(object)) {
        if (count >= 1 && arguments[0]->isClassOrUnion())
          objectType = objectTypeOf(nullptr, arguments[0])->pointerTo(request.context, request.node);
      } else {
        object = caller->thisArgument(object, request);
        objectType = object == CpppSpec::emptyExpr ? voidType : object->semExprType();
        if (!objectType) objectType = undefinedType;
        arguments[-1] = objectType;
        offset = 1;
        // The object takes a parameter: as many arguments as parameters are
        // one too many, unless the last parameter is an ellipsis.
        if (length == count && parameterAt(length - 1)->kind != kTypeEllipsis) {
          result.set(10);
          return;
        }
      }
      // A constructor or destructor makes or ends a const or volatile
      // object as a plain one.
      if (isStructor(function) && objectType->isPointer() &&
          (objectType->baseType->isConst() || objectType->baseType->isVolatile()))
        objectType = objectType->baseType->stripRefAndQual()->pointerTo(request.context, request.node);
      objectType->classConversion(position, parameter, request.node, true);
      total = position;
      if (ranks) ranks->push_back(position.rank());
    } else {
      if (parameter->kind == kTypeEllipsis) {
        // The arguments before the ellipsis keep their conversions, so that a
        // converting constructor or a promotion still reaches them.
        if (total.kind == 8) break;
        total.kind = 7;
        total.count = 0;
        total.value = 0;
        total.subRank = 0;
        // Each argument the ellipsis takes ranks as such: f(int, ...) takes
        // f(1) before f(...), at whose position the int is ellipsis-matched.
        if (ranks)
          for (int32_t a = i - offset; a < count; ++a) ranks->push_back(CpppRank{7, 0, 0, 0});
        break;
      }
      if (i - offset < count && unrelatedClassPointers(arguments[i - offset], parameter)) {
        position.set(10);
      } else if (i - offset < count) {
        arguments[i - offset]->classConversion(position, parameter, request.node, true);
        copiesAsIs(position, arguments[i - offset], parameter);
        // Kind 8 keeps the conversions: the candidate loses to any viable
        // one, and a lone one is applied so that the binding reports 253.
        if (!position.unusable() &&
            (bindsRvalueToPlainReference(parameter, parsedArgument(caller, i - offset)) ||
             bindsConvertedValueToPlainReference(position, arguments[i - offset], parameter)))
          position.kind = 8;
        CpppAst* operand = operandNode(caller, i - offset);
        if (!position.unusable() && dropsConst(parameter, arguments[i - offset], operand)) {
          // Known on its type alone, the argument may be a constant: the
          // conversions stay, so that a lone candidate's binding reports it.
          if (operand)
            position.set(10);
          else
            position.kind = 8;
        }
        if (ranks) ranks->push_back(position.rank());
      } else if (isDefaultList(defaults) && i < defaults->sonCount() && defaults->son(i) != CpppSpec::emptyExpr &&
               defaults->son(i) != EMPTY)
        position.set(0);
      else
        position.set(10);
      if (i == 0)
        total = position;
      else
        total.accumulate(position);
    }
    if (total.unusable() && total.kind != 8) break;
  }
  result = total;
}

bool takesTemporary(CpppTypeInfo* reference) {
  CpppTypeInfo* referred = reference->removeReference();
  return referred->isConst() && !referred->isVolatile();
}

bool isExplicitConstructor(CpppObjectInfo* function) {
  if (!function) return false;
  CpppObjectInfo* declared = function->finalSource();
  auto* fn = declared->kind == kObjectFunction ? static_cast<CpppAst_Object_Function*>(declared) : nullptr;
  return fn && fn->constructorFlag && fn->explicitSpec() == CpppSpec::specExplicit;
}

void chooseOverload(CpppAst* caller, CpppMatch& result, CpppObjectInfo*& candidate, int32_t count,
                    CpppTypeInfo** arguments, bool firstOnly, CpppAst*& object, CpppResolveRequest& request,
                    bool convertingOnly) {
  CpppMatch best(10);
  CpppObjectInfo* chosen = nullptr;
  bool ambiguous = false;
  // An argument converted through an explicit constructor is no implicit
  // conversion: such a candidate loses to every other usable one, and is
  // chosen only when no other serves (its call then reports the explicit
  // constructor).
  bool bestExplicit = false;
  bool memberCall = isRealObject(object) || (candidate && isAllocationFunction(candidate));
  // Parameter positions that take an argument: the object's, when there is
  // one, comes first.
  int32_t objectOffset = isRealObject(object) ? 1 : 0;
  int32_t positions = count + objectOffset;
  CpppAst* lastObject = object;
  // The positions' ranks of the best candidate so far and of the one at
  // hand; kept across candidates, so the loop allocates only as they grow.
  std::vector<CpppRank> bestRanks;
  std::vector<CpppRank> ranks;
  for (CpppObjectInfo* c = candidate; c;) {
    CpppMatch match;
    if ((memberCall && !CpppScope::isClassScope(c->scope) && !c->type->isMemberPointer()) ||
        (convertingOnly && isExplicitConstructor(c))) {
      match.set(10);
      ranks.clear();
    } else {
      CpppAst* working = object;
      matchArguments(caller, match, calledType(c), count, arguments, working, c->definition(), request, &ranks);
      lastObject = working;
    }
    bool viaExplicit = match.kind == 6 && match.anyExplicitConstructor();
    int32_t order = best.compare(match, true);
    if (!best.unusable() && !match.unusable() && viaExplicit != bestExplicit) {
      order = viaExplicit ? -1 : 1;
    } else if (!best.unusable() && !match.unusable() && chosen) {
      int32_t binding = bindingOrder(calledType(chosen), calledType(c), positions, arguments, objectOffset);
      if (binding != 2)
        order = binding;
      else if (order == 0 && calledType(chosen)->kind == calledType(c)->kind)
        order = positionOrder(bestRanks, ranks);
    }
    if (order > 0) {
      best = match;
      bestExplicit = viaExplicit;
      ambiguous = false;
      chosen = c;
      bestRanks.swap(ranks);
      // The holder takes the converted object: later candidates start from
      // it (an address is converted no further), so the object is made once.
      object = lastObject;
    } else if (order == 0 && !best.unusable()) {
      ambiguous = true;
    }
    if (firstOnly) break;
    CpppObjectInfo* next = c->next;
    // An operator function's chain runs on across scopes (the built-in and
    // the user operators meet); any other chain ends with its scope.
    if (next && next->scope != c->scope && !c->operatorFlag) break;
    c = next;
  }
  if (ambiguous) {
    best.set(9);
    chosen = nullptr;
  }
  candidate = chosen;
  object = lastObject;
  result = best;
}

int32_t operandOrder(CpppAst* caller, CpppObjectInfo* user, CpppTypeInfo** userOperands, CpppObjectInfo* builtin,
                     CpppTypeInfo** builtinOperands, int32_t count, CpppResolveRequest& request) {
  std::vector<CpppRank> userRanks;
  std::vector<CpppRank> builtinRanks;
  CpppMatch userMatch;
  CpppMatch builtinMatch;
  CpppAst* object = CpppSpec::emptyExpr;
  matchArguments(caller, userMatch, calledType(user), count, userOperands, object, user->definition(), request,
                 &userRanks);
  object = CpppSpec::emptyExpr;
  matchArguments(caller, builtinMatch, calledType(builtin), count, builtinOperands, object, EMPTY, request,
                 &builtinRanks);
  return positionOrderOrMixed(userRanks, builtinRanks);
}

void CpppAst::matchCandidates(CpppMatch& match, CpppObjectInfo*& candidate, int32_t count, CpppTypeInfo** arguments,
                              bool builtin, CpppAst*& object, CpppResolveRequest& request) {
  chooseOverload(this, match, candidate, count, arguments, builtin, object, request);
}

void CpppAst::matchFunctionType(CpppMatch& match, CpppTypeInfo* function, int32_t count, CpppTypeInfo** arguments,
                                CpppAst*& object, CpppResolveRequest& request) {
  matchArguments(this, match, function ? function->stripRefAndQual() : nullptr, count, arguments, object, EMPTY,
                 request);
}

CpppTypeInfo* objectTypeOf(CpppAst* operand, CpppTypeInfo* type) {
  CpppTypeInfo* referred = type->isReference() ? type->removeReference() : type;
  bool constAccess = operand && operand->marksIfAny() && operand->marksIfAny()->constAccess;
  if (constAccess && !referred->isConst())
    referred = referred->typeQualify(true, false, CpppSpec::memUndefined, nullptr, nullptr);
  return referred;
}

CpppAst* CpppAst::thisArgument(CpppAst* object, CpppResolveRequest& request) {
  if (isRealObject(object)) {
    CpppTypeInfo* type = object->semExprType();
    if (!type || !type->isClassOrUnion()) return object;
    // C has no address of a comma expression: the address goes to its right
    // operand, `(l, &r)`.
    if (std::string_view(object->kindName) == "CommaExpr" && request.context &&
        CpppStatements::designatesRightOperand(object))
      return CpppStatements::addressOf(*request.context, object, objectTypeOf(object, type));
    CpppAst* address = new CpppAst_AddrExpr();
    CpppAst* ampersand = CpppParserNodes::operatorName("&");
    address->addSon2(ampersand ? ampersand : EMPTY, object);
    address->setPositionFrom(object);
    address->semSetType(objectTypeOf(object, type)->pointerTo(request.context, object));
    return address;
  }
  if (!request.scope || !request.scope->hasThis()) return CpppSpec::emptyExpr;
  auto* self = new CpppAst_SimpleName(CpppIdent("this"));
  self->setPositionFrom(request.node);
  CpppResolveRequest inner(self, request);
  CpppAst* resolved = self->semExprResolve(inner);
  return resolved && resolved != EMPTY ? resolved : self;
}
