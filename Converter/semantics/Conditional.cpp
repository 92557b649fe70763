// The conditional expression: its type, and its lowering when a part needs
// temporaries. Each of the three parts gets a temporaries frame of its own,
// so a value's temporaries are made and destroyed only when that value is
// chosen; a result temporary then receives the chosen value, in comma
// expressions where the set-up is made of expressions, in an if-else
// statement run before the enclosing statement where it holds statements.
// A class lvalue chosen for a class value is copied by the copy
// constructor; two lvalues of one type give the chosen object, held by its
// address when a part made temporaries.
#include <string_view>

#include "Converter/frontend/Specifiers.h"
#include "Converter/semantics/Addresses.h"
#include "Converter/semantics/Construction.h"
#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/ResolveRequest.h"
#include "Converter/semantics/Statements.h"
#include "Converter/semantics/TypeInfo.h"

using namespace CpppStatements;
using CpppExpressions::operatorNode;

namespace {

// The items in list order (a clean-up list is already in the order its
// temporaries end).
std::vector<CpppAst*> inOrder(const CpppRefList& items) {
  std::vector<CpppAst*> out;
  CpppRefList copy = items;
  CpppRefListIter it;
  for (it.start(copy); it.valid(); it.next()) out.push_back(it.current());
  return out;
}

CpppAst* branch(const ChoicePart& part, CpppAst* storeNode, CpppAst* at) {
  auto* list = new CpppAst_StmtList();
  list->setPositionFrom(at);
  appendWrapped(list, part.setup, at);
  adopt(list, wrapped(storeNode, at));
  appendWrapped(list, part.cleanup, at);
  auto* block = new CpppAst_CmpdStmt(list);
  block->setPositionFrom(at);
  return block;
}

// Drops from a clean-up list the destructor call of the object (a call
// whose argument is the object's address).
void withoutDestructionOf(CpppRefList& cleanup, CpppObjectInfo* object) {
  if (!object || object->storageClass() != CpppSpec::storageTemporary) return;
  CpppRefList kept;
  CpppRefList copy = cleanup;
  CpppRefListIter it;
  for (it.start(copy); it.valid(); it.next()) {
    CpppAst* call = it.current();
    CpppAst* list = call->isCall() && call->sonCount() == 3 ? call->son(2) : nullptr;
    CpppAst* address = list && list->sonCount() == 1 ? list->son(0) : nullptr;
    bool destroys = address && std::string_view(address->kindName) == "AddrExpr" && address->sonCount() > 1 &&
                    address->son(1)->getRefObject() == object;
    if (!destroys) kept.append(call);
  }
  cleanup = kept;
}

// A class lvalue that gives the value of a class rvalue conditional is
// copied by the copy constructor into a temporary of its own, as C++
// initialises the result from it: a plain structure copy would be ended
// by the result's destructor without ever having been made. The copy is
// made in the part's set-up, after what the part had made, and the part's
// value becomes the copy, which passes on to the result temporary.
void copyChosenObject(CpppAst_IfThenExpr* self, int32_t i, CpppTypeInfo* cls, ChoicePart& part,
                      CpppRefList& declarations, CpppSemContext& context) {
  CpppAst* value = self->son(i);
  CpppAst* declaration = nullptr;
  CpppObjectInfo* copy = makeTemporary(context, cls, declaration);
  declarations.append(declaration);
  auto* member = new CpppAst_MemRefExpr(operatorNode("."), nameOf(copy, cls, value),
                                        CpppConstruction::constructorNameOf(cls, value));
  member->setPositionFrom(value);
  auto* call = new CpppAst_CallExpr(operatorNode("()"), member, new CpppAst_ExprList(value));
  call->virtualDispatch = 1;
  call->setPositionFrom(value);
  context.pushTemporaries();
  self->setSon(i, call);
  CpppTypeInfo* type = self->convertSon(i, CpppTypes::undefinedType, context);
  context.collectValueTemporaries(self, part.setup, part.cleanup, declarations);
  if (CpppTypeInfo::isUndefined(type)) {
    self->markSemError();
    return;
  }
  part.setup.append(self->son(i));
  self->setSon(i, nameOf(copy, cls, value));
  part.temporaries = true;
}

// The type of the object or value an operand gives, its qualifiers kept
// (removeReference drops those of a type that is no reference).
CpppTypeInfo* qualifiedObject(CpppTypeInfo* type) { return type->isReference() ? type->removeReference() : type; }

// The object type two scalar lvalues meet in: one plain type in one memory
// space, the more const or volatile of the two when one holds the other's
// qualifiers; nullptr otherwise. Bits, special function registers, bit
// fields, arrays and functions have no address to choose by.
CpppTypeInfo* objectOfBoth(CpppTypeInfo* yes, CpppTypeInfo* no) {
  CpppTypeInfo* a = qualifiedObject(yes);
  CpppTypeInfo* b = qualifiedObject(no);
  CpppTypeInfo* plain = a->stripRefAndQual();
  if (b->stripRefAndQual() != plain || plain->isClassOrUnion() || plain->isArray() || plain->isBitField() ||
      plain->isBitOrSfrType() || plain->isFunction() || a->isBitField() || b->isBitField())
    return nullptr;
  if (a->memoryType() != b->memoryType()) return nullptr;
  const bool c1 = a->isConst(), v1 = a->isVolatile(), c2 = b->isConst(), v2 = b->isVolatile();
  if (c1 >= c2 && v1 >= v2) return a;
  if (c2 >= c1 && v2 >= v1) return b;
  return nullptr;
}

CpppAst* dereference(CpppAst* pointerName, CpppTypeInfo* type, CpppAst* at) {
  auto* node = new CpppAst_UnaryExpr(operatorNode("*"), pointerName);
  node->setPositionFrom(at);
  node->setType(type);
  return node;
}

}  // namespace

CpppAst* CpppAst_IfThenExpr::semExprResolve(CpppResolveRequest& request) {
  request.wantFunction = 0;
  CpppSemContext& context = *request.context;
  ChoicePart parts[4];
  bool lvalue[4] = {};
  CpppRefList declarations;
  // A conditional whose address is taken or that a reference binds keeps
  // named constants in its branches as their objects.
  const Marks* own = marksIfAny();
  const bool objectWanted = own && (own->addressTaken || own->referenceBound);
  objectChoice = false;
  // The three parts, each in a frame of its own.
  for (int32_t i = 1; i <= 3; ++i) {
    context.pushTemporaries();
    if (objectWanted && i >= 2) son(i)->marks().referenceBound = 1;
    CpppResolveRequest inner(this, request);
    CpppTypeInfo* type = resolveSon(i, inner);
    if (i == 1 && !CpppTypeInfo::isUndefined(type) &&
        (!type->stripRefAndQual()->isPointerOrArray() || type->stripRefAndQual()->isMemberPointer()))
      convertCondition(1, context);
    // Asked before the value's own temporary (an lvalue) takes its place.
    // A function's name is typed as its pointer, which is no object.
    lvalue[i] = son(i)->isLvalue() && !(i >= 2 && CpppAddresses::isFunctionAddress(son(i)));
    parts[i].temporaries = context.collectValueTemporaries(this, parts[i].setup, parts[i].cleanup, declarations);
  }
  CpppTypeInfo* yes = son(2)->semExprType();
  CpppTypeInfo* no = son(3)->semExprType();
  CpppTypeInfo* result = CpppTypes::undefinedType;
  if (!CpppTypeInfo::isUndefined(yes) && !CpppTypeInfo::isUndefined(no)) {
    CpppTypeInfo* object = yes->removeReference();
    CpppTypeInfo* plain = object->stripRefAndQual();
    // Two values of one class that differ in const or volatile meet in the
    // more qualified of the two: a non-const member function is then
    // refused on the result, as on a const object.
    CpppTypeInfo* other = no->removeReference();
    if (plain->isClassOrUnion()) {
      object = qualifiedObject(yes);
      other = qualifiedObject(no);
    }
    bool oneClass = plain->isClassOrUnion() && other != object && other->stripRefAndQual() == plain;
    bool comparable = true;
    if (oneClass) {
      bool c1 = object->isConst(), v1 = object->isVolatile(), c2 = other->isConst(), v2 = other->isVolatile();
      comparable = (c1 >= c2 && v1 >= v2) || (c2 >= c1 && v2 >= v1);
      object = c1 >= c2 && v1 >= v2 ? object : other;
    }
    // Two lvalues of one non-class type of which one made temporaries (the
    // left of a comma, say): the lowering keeps a result temporary, so it
    // holds the chosen object's address and the conditional stays the
    // object a reference binds to. Without temporaries the operands stay
    // in place and are objects themselves.
    bool objectsWithTemporaries = (parts[2].temporaries || parts[3].temporaries) && !plain->isClassOrUnion() &&
                                  !plain->isArray() && !plain->isBitField() && !plain->isBitOrSfrType() &&
                                  !plain->isFunction();
    if (!comparable) {
      CpppExpressions::report(request, formatMessage(294), this);
    } else if ((object == other || oneClass) && lvalue[2] && lvalue[3] &&
               (plain->isClassOrUnion() || objectsWithTemporaries)) {
      // Two lvalues of one type: the conditional is the chosen object.
      if (yes->isReference() && yes->removeReference() == object)
        result = yes;
      else if (no->isReference() && no->removeReference() == object)
        result = no;
      else
        result = object->addressOf(&context, this);
    } else if (oneClass) {
      // A class rvalue of the more qualified type.
      result = object;
    } else if (CpppTypeInfo* chosen = lvalue[2] && lvalue[3] ? objectOfBoth(yes, no) : nullptr) {
      // Two lvalues of one scalar type, neither making temporaries: the
      // conditional is the chosen object, of the more qualified type. As a
      // value it stays as it is; where C needs the object, each branch is
      // reached through its address.
      result = chosen;
      objectChoice = true;
    } else if (dynamic_cast<CpppAst_String*>(son(2)->stripCasts()) &&
               dynamic_cast<CpppAst_String*>(son(3)->stripCasts())) {
      // A choice of two string literals is a pointer to const characters,
      // as in C++: a literal's own conversion to a plain char pointer does
      // not pass through the choice (char *p = c ? "on" : "off" is refused).
      CpppTypeInfo* element = yes->stripRefAndQual()->baseType;
      result = element->typeQualify(true, false, CpppSpec::memUndefined, nullptr, nullptr)->pointerTo(&context, this);
    } else if (yes == no) {
      result = yes;
    } else {
      // A string literal beside another kind of branch (c ? "on" : 0) is an
      // array of const characters there too.
      auto branchType = [&](int32_t i, CpppTypeInfo* type) {
        CpppTypeInfo* plain = type->stripRefAndQual();
        if (!dynamic_cast<CpppAst_String*>(son(i)->stripCasts()) || !plain->isArray()) return plain;
        return plain->baseType->typeQualify(true, false, CpppSpec::memUndefined, nullptr, nullptr)
            ->pointerTo(&context, this);
      };
      CpppTypeInfo* a = branchType(2, yes);
      CpppTypeInfo* b = branchType(3, no);
      result = a->commonArithmeticType(b, this);
      if (CpppTypeInfo::isUndefined(result) && (a->isPointerOrArray() || b->isPointerOrArray()))
        result = a->commonPointerType(b, this);
      if (CpppTypeInfo::isUndefined(result)) CpppExpressions::report(request, formatMessage(294), this);
    }
  }
  CpppTypeInfo* classValue = nullptr;
  if (!CpppTypeInfo::isUndefined(result) && !result->isReference() && result->stripRefAndQual()->kind == kTypeClass)
    classValue = result->stripRefAndQual();
  if (classValue)
    for (int32_t i = 2; i <= 3; ++i)
      if (lvalue[i] && son(i)->semExprType()->stripRefAndQual() == classValue && !semError)
        copyChosenObject(this, i, classValue, parts[i], declarations, context);
  if (!CpppTypeInfo::isUndefined(result)) {
    for (int32_t i = 2; i <= 3; ++i) {
      if (son(i)->semExprType() == result) continue;
      // A value of the class itself needs no conversion to a more
      // qualified class value.
      if (classValue && son(i)->semExprType()->stripRefAndQual() == classValue) continue;
      context.pushTemporaries();
      convertSon(i, result, context);
      if (context.collectValueTemporaries(this, parts[i].setup, parts[i].cleanup, declarations)) parts[i].temporaries = true;
    }
  }
  setType(result);
  request.resolvedObject = nullptr;
  return lowerChoice(this, parts, declarations, result, context);
}

CpppAst* CpppStatements::lowerChoice(CpppAst_IfThenExpr* self, ChoicePart (&parts)[4], CpppRefList& declarations,
                                     CpppTypeInfo* result, CpppSemContext& context) {
  bool reference = !CpppTypeInfo::isUndefined(result) && result->isReference();
  bool anyTemporaries = parts[1].temporaries || parts[2].temporaries || parts[3].temporaries;
  if (self->semError || self->error || CpppTypeInfo::isUndefined(result) || (!anyTemporaries && !reference)) {
    if (declarations.count > 0) context.temporaries.spliceAll(declarations);
    if (!CpppTypeInfo::isUndefined(result) && result->isClassOrUnion()) context.temporaries.append(self);
    return self;
  }
  bool statementForm = anyStatement(parts[1].setup) || anyStatement(parts[2].setup) ||
                       anyStatement(parts[3].setup);
  if (!statementForm && !reference && !parts[2].temporaries && !parts[3].temporaries && parts[1].cleanup.count == 0) {
    // Only the condition made values (a conversion function's result):
    // they are set up in front of it, and no result temporary is needed.
    if (parts[1].setup.count > 0) self->setSon(1, comma(commaChain(parts[1].setup), self->son(1)));
    context.temporaries.spliceAll(declarations);
    if (result->isClassOrUnion()) context.temporaries.append(self);
    return self;
  }
  // The result temporary: a pointer for an array result, the address for a
  // reference result.
  // A const class value is held in a temporary of the plain class, which
  // the stores assign; the names that give its value keep the const.
  CpppTypeInfo* held = result->isArray()                          ? result->baseType->pointerTo(&context, self)
                       : !reference && result->isClassOrUnion() ? result->stripRefAndQual()
                                                                : result;
  CpppAst* declaration = nullptr;
  CpppObjectInfo* temporary = makeTemporary(context, held, declaration);
  declarations.append(declaration);
  self->resultTemporary = temporary;
  auto target = [&]() {
    CpppAst* name = nameOf(temporary, held, self);
    if (reference) static_cast<CpppAst_SimpleName*>(name)->extras().nameFlag = 1;
    return name;
  };
  // The temporary's name where it gives the conditional's value: for a
  // class rvalue (not both branches lvalues) that value is no lvalue; for a
  // reference the address it holds, which the whole is dereferenced from.
  auto valueOf = [&]() {
    if (reference) return target();
    CpppAst* name = nameOf(temporary, result->isClassOrUnion() ? result : held, self);
    if (!reference && result->isClassOrUnion()) static_cast<CpppAst_SimpleName*>(name)->extras().classValue = 1;
    return name;
  };
  auto storeOf = [&](int32_t i) -> CpppAst* {
    CpppAst* value = self->son(i);
    if (reference) return store(target(), addressOf(context, value, result->removeReference()), result);
    return store(target(), value, held);
  };
  // A class value that is its part's own temporary passes its object on to
  // the result temporary, which ends it: the part does not.
  if (result->isClassOrUnion())
    for (int32_t i = 2; i <= 3; ++i) {
      CpppAst* referred = self->son(i)->getRefObject();
      if (referred && referred != EMPTY) withoutDestructionOf(parts[i].cleanup, referred->asObjectInfo());
    }
  if (statementForm) {
    // { declarations; condition set-up; if (c) { set-up; t = a; clean-up; }
    //   else { ... }; condition clean-up; } before the statement; t here.
    CpppAst* condition = self->son(1);
    auto* test = new CpppAst_TestExpr(condition);
    test->setPositionFrom(self);
    auto* choice = new CpppAst_IfElseStmt(test, branch(parts[2], storeOf(2), self), branch(parts[3], storeOf(3), self));
    choice->setPositionFrom(self);
    auto* list = new CpppAst_StmtList();
    list->setPositionFrom(self);
    appendWrapped(list, declarations, self);
    appendWrapped(list, parts[1].setup, self);
    adopt(list, choice);
    appendWrapped(list, parts[1].cleanup, self);
    context.temporaries.append(list);
    self->clearSons();
    orphan(self);
    CpppAst* value = valueOf();
    if (reference) return dereference(value, result, self);
    // A class value is a temporary of the full expression, ended with its
    // others, as in the expression form.
    if (result->isClassOrUnion()) context.temporaries.append(value);
    return value;
  }
  // The expression form. When the condition's temporaries end after the
  // choice, every branch stores its value, so that the result temporary is
  // not assigned twice in one expression (t = (c ? (..., t = v, t) : w)
  // would leave C no sequence point between the stores).
  bool storeEach = parts[1].cleanup.count > 0;
  for (int32_t i = 2; i <= 3; ++i) {
    if (!parts[i].temporaries && !reference && !storeEach) continue;
    CpppAst* chain = storeOf(i);
    if (parts[i].setup.count > 0) chain = comma(commaChain(parts[i].setup), chain);
    if (parts[i].cleanup.count > 0) {
      for (CpppAst* item : inOrder(parts[i].cleanup)) chain = comma(chain, item);
      chain = comma(chain, valueOf());
    }
    self->setSon(i, chain);
  }
  if (parts[1].setup.count > 0) self->setSon(1, comma(commaChain(parts[1].setup), self->son(1)));
  CpppAst* standing = self;
  if (storeEach) {
    for (CpppAst* item : inOrder(parts[1].cleanup)) standing = comma(standing, item);
    standing = comma(standing, valueOf());
  }
  context.temporaries.spliceAll(declarations);
  if (reference) {
    standing = dereference(standing, result, self);
    context.temporaries.append(standing);
  } else if (result->isClassOrUnion()) {
    context.temporaries.append(standing);
  }
  return standing;
}

CpppAst* CpppStatements::lowerShortCircuit(CpppAst* node, ChoicePart& right, CpppRefList& declarations,
                                           CpppSemContext& context) {
  std::string_view spelling = node->son(0)->getIdentifier().text();
  bool orForm = spelling.size() >= 2 && spelling.substr(spelling.size() - 2) == "||";
  auto* constant = new CpppAst_Integer(orForm ? 1 : 0);
  constant->setPositionFrom(node);
  constant->setType(CpppTypes::boolType);
  CpppAst* left = node->son(1);
  CpppAst* value = node->son(2);
  node->clearSons();
  orphan(node);
  auto* choice = orForm ? new CpppAst_IfThenExpr(operatorNode("?:"), left, constant, value)
                        : new CpppAst_IfThenExpr(operatorNode("?:"), left, value, constant);
  choice->setPositionFrom(node);
  choice->setType(CpppTypes::boolType);
  for (int32_t i = 1; i < choice->sonCount(); ++i) choice->sonArraySlotFix(i);
  ChoicePart parts[4];
  parts[orForm ? 3 : 2] = right;
  return lowerChoice(choice, parts, declarations, CpppTypes::boolType, context);
}

// A conditional of two lvalues of one type designates the chosen one.
bool CpppAst_IfThenExpr::isLvalue() {
  CpppTypeInfo* type = semExprType();
  return type && !CpppTypeInfo::isUndefined(type) && (type->isReference() || objectChoice);
}

CpppAst* CpppAst_IfThenExpr::semClassObject() {
  return resultTemporary ? resultTemporary : CpppSpec::emptyExpr;
}
