// New-expressions: the type a new-type-id names (the semNewType family of
// the declarators) and the lowering of "New" into plain C: a call of the
// allocation operator with the byte count, a cast of its result and, where
// needed, a count header and a constructor call under a null test.
//
// Shapes written (t a char pointer temporary, p a pointer temporary):
//   new T              (T *)new(sizeof(T))
//   new T(x)           (p = (T *)new(sizeof(T)), *p = x, p)
//   new C(args)        (p = (C *)new(sizeof(C)), (p != 0 ? p->C(args) : 0), p)
//   new T[n]           (T *)(fits(n) && (t = (char *)new_array(n * sizeof(T) + H)) != 0
//                              ? (*(int *)t = n, t + H) : 0)
// where H is the count header's size (sizeof(int), or T's alignment where
// that is larger, so that the elements stay aligned; headerSize), fits(n)
// is n >= 0 && n <= (MAX - H) / sizeof(T), MAX the
// largest value of the allocation operator's size parameter: a negative
// count or one whose byte count does not fit gives null without calling
// the allocator. A count with side effects is read once, into a temporary.
// The temporaries are declared before the statement and assigned in place,
// so the allocation runs where the expression stands (also inside && and
// ?:). new of an array type written without brackets (a typedef) allocates
// as new E[count] does.
#include <string_view>

#include "Converter/semantics/Construction.h"
#include "Converter/semantics/DeclInfo.h"
#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/MemoTable.h"
#include "Converter/semantics/NewDelete.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/ResolveRequest.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/Statements.h"
#include "Converter/semantics/TypeInfo.h"

using CpppExpressions::operatorNode;
using CpppExpressions::report;
using CpppExpressions::typedUndefined;
using namespace CpppNewDelete;
using namespace CpppStatements;

// ---------------------------------------------------------------- the type

// NewType: the specifiers (or a parenthesized type-id), then the declarators.
CpppTypeInfo* CpppAst_NewType::semNewType(CpppDeclInfo& record, CpppAst*& dimension) {
  dimension = EMPTY;
  CpppAst* specifiers = son(0);
  if (std::string_view(specifiers->kindName) == "NamedType") {
    record.type = specifiers->semTypeId(record.declScope);
  } else {
    specifiers->semCollectDeclSpec(record);
  }
  if (CpppTypeInfo::isUndefined(record.type)) return record.type;
  son(1)->semNewType(record, dimension);
  return record.type;
}

// "*" cv-qualifiers: the pending qualifiers qualify the pointee, the ones
// written after "*" the pointer.
CpppTypeInfo* CpppAst_PtrDeclarator::semNewType(CpppDeclInfo& record, CpppAst*& dimension) {
  record.applyPendingQualifiers(this);
  record.type = record.type->pointerTo(record.context, this);
  son(1)->semCollectDeclSpec(record);
  return son(0)->semNewType(record, dimension);
}

// C::* cv-qualifiers.
CpppTypeInfo* CpppAst_MemberPtrDeclarator::semNewType(CpppDeclInfo& record, CpppAst*& dimension) {
  record.applyPendingQualifiers(this);
  CpppTypeInfo* cls = son(1)->semTypeId(record.declScope);
  record.type = record.type->memberPointerTo(cls, record.context, this);
  son(2)->semCollectDeclSpec(record);
  return son(0)->semNewType(record, dimension);
}

// [constant] after the first bound of new T[n][k].
CpppTypeInfo* CpppAst_ArrayDeclarator::semNewType(CpppDeclInfo& record, CpppAst*& dimension) {
  int32_t count = 0;
  bool known = false;
  if (record.context) convertSon(1, CpppTypes::intType, *record.context);
  if (!son(1)->semConstValue(count, known) || !known) {
    record.reportAt(this, formatMessage(244));
    markSemError();
    record.type = CpppTypes::undefinedType;
    return record.type;
  }
  record.applyPendingQualifiers(this);
  record.type = record.type->arrayOf(count, record.context, this, false);
  return son(0)->semNewType(record, dimension);
}

// [n] of new T[n]: n need not be constant; it is handed back unconverted.
// The bound moves to the lowered tree, so the declarator lets it go.
CpppTypeInfo* CpppAst_NewArrayDeclarator::semNewType(CpppDeclInfo& record, CpppAst*& dimension) {
  dimension = son(1);
  if (dimension != CpppSpec::emptyExpr) setSon(1, CpppSpec::emptyExpr);
  return son(0)->semNewType(record, dimension);
}

// The end of the chain: qualifiers still pending apply to the whole type.
CpppTypeInfo* CpppAst_PrivateName::semNewType(CpppDeclInfo& record, CpppAst*&) {
  record.applyPendingQualifiers(this);
  return record.type;
}

// ---------------------------------------------------------------- builders

namespace CpppNewDelete {

CpppAst* integer(int32_t value, CpppAst* at) {
  auto* node = new CpppAst_Integer(value);
  node->setPositionFrom(at);
  node->setType(CpppTypes::intType);
  return node;
}

CpppAst* castTo(CpppTypeInfo* type, CpppAst* operand, CpppAst* at) {
  auto* node = new CpppAst_Cast(type, operand);
  node->setPositionFrom(at);
  node->setType(type);
  return node;
}

CpppAst* unary(const char* op, CpppAst* operand, CpppTypeInfo* type, CpppAst* at) {
  auto* node = new CpppAst_UnaryExpr(operatorNode(op), operand);
  node->operFlags[2] = 1;  // the built-in operator
  node->setPositionFrom(at);
  node->setType(type);
  return node;
}

CpppAst* binary(const char* op, CpppAst* left, CpppAst* right, CpppTypeInfo* type, CpppAst* at) {
  auto* node = new CpppAst_BinaryExpr(operatorNode(op), left, right);
  node->operFlags[2] = 1;  // the built-in operator
  node->setPositionFrom(at);
  node->setType(type);
  return node;
}

CpppAst* choice(CpppAst* test, CpppAst* yes, CpppAst* no, CpppTypeInfo* type, CpppAst* at) {
  auto* node = new CpppAst_IfThenExpr(operatorNode("?:"), test, yes, no);
  node->setPositionFrom(at);
  node->setType(type);
  return node;
}

CpppAst* sizeOf(CpppTypeInfo* type, CpppAst* at) {
  auto* node = new CpppAst_SizeofType(type, type);
  node->setPositionFrom(at);
  node->setType(CpppTypes::intType);
  return node;
}

CpppAst* headerSize(CpppTypeInfo* element, CpppAst* at) {
  CpppTypeInfo* inner = element->stripRefAndQual();
  while (inner->isArray()) inner = inner->baseType->stripRefAndQual();
  bool wide = inner == CpppTypes::longType || inner == CpppTypes::signedLongType || inner == CpppTypes::unsignedLongType;
  if ((inner->isIntegral() && !wide) || inner == CpppTypes::voidType || inner->isFunction() ||
      CpppTypeInfo::isUndefined(inner))
    return CpppBuiltins::sizeofInt();
  auto* node = new CpppAst_ArrayHeaderSize(inner);
  node->setPositionFrom(at);
  node->setType(CpppTypes::intType);
  return node;
}

namespace {

// The number of parameters of a function type; -1 for one that ends in
// "...", which takes any number from there.
int32_t parameterCount(CpppTypeInfo* type, bool& open) {
  CpppTypeInfo* function = type ? type->stripRefAndQual() : nullptr;
  CpppAst* parameters = function && function->isFunction() ? function->argumentTypes() : nullptr;
  int32_t count = parameters && parameters != EMPTY ? parameters->sonCount() : 0;
  open = count > 0 && parameters->son(count - 1)->asTypeInfo() == CpppTypes::ellipsisType;
  return open ? count - 1 : count;
}

// Whether some allocation function declared beside `found` (in its scope,
// under its name) takes `count` arguments: operator functions have no
// default arguments.
bool someOverloadTakes(CpppObjectInfo* found, int32_t count) {
  for (CpppObjectInfo* o = found; o && o->scope == found->scope; o = o->next) {
    if (o->identifier != found->identifier) continue;
    bool open = false;
    int32_t n = parameterCount(o->type, open);
    if (n == count || (open && count >= n)) return true;
  }
  return false;
}

}  // namespace

bool builtinServes(CpppObjectInfo* builtin, CpppScope* scope, int32_t count) {
  CpppObjectInfo* declared = scope ? scope->lookup(builtin->identifier, true, false) : nullptr;
  if (!declared) return true;
  bool builtinOpen = false;
  return declared->scope && declared->scope->kind == kScopeFile && !someOverloadTakes(declared, count) &&
         parameterCount(builtin->type, builtinOpen) == count;
}

// A declared allocation or deallocation function of the name is called
// through the overload choice; the built-in one where it serves the call
// (builtinServes).
CpppAst* memoryCall(CpppAst* written, CpppObjectInfo* builtin, CpppAst* arguments, CpppResolveRequest& request,
                    CpppAst* at) {
  if (!builtin || !builtinServes(builtin, request.scope, arguments->sonCount())) {
    auto* call = new CpppAst_CallExpr(operatorNode("()"), written, arguments);
    call->virtualDispatch = 1;
    call->setPositionFrom(at);
    return resolveDetached(call, request);
  }
  auto* call = new CpppAst_CallExpr();
  call->setPositionFrom(at);
  call->addSon(nameOf(builtin, builtin->type, at));
  for (int32_t i = 0; i < arguments->sonCount(); ++i) call->addSon(arguments->son(i));
  arguments->clearSons();
  CpppAst::deleteNode(arguments);
  call->calledObject = builtin;
  CpppTypeInfo* function = builtin->type->stripRefAndQual();
  call->setType(function->baseType);
  return call;
}

CpppAst* resolveDetached(CpppAst* node, CpppResolveRequest& request) {
  auto* holder = new CpppAst_ExprList(node);
  holder->resolveSon(0, request);
  CpppAst* result = holder->son(0);
  holder->clearSons();
  CpppAst::deleteNode(holder);
  return result;
}

}  // namespace CpppNewDelete

// ---------------------------------------------------------------- the lowering

namespace {

// The innermost element of a fixed array and the product of its bounds
// (-1 when a bound is known only to the C compiler).
CpppTypeInfo* innermostElement(CpppTypeInfo* type, int32_t& product) {
  product = 1;
  while (type->isFixedArray()) {
    if (type->elementCount() < 0 || product < 0) {
      product = -1;
    } else {
      product *= type->elementCount();
    }
    type = type->baseType->stripRefAndQual();
  }
  return type;
}

// The first parameter type of the chosen allocation function (int when
// the call names none).
CpppTypeInfo* sizeParameterType(CpppAst* call) {
  CpppAst* callee = call->son(0);
  CpppObjectInfo* chosen = callee->asObjectInfo();
  if (!chosen && callee->getRefObject() && callee->getRefObject() != EMPTY) chosen = callee->getRefObject()->asObjectInfo();
  if (auto* made = dynamic_cast<CpppAst_CallExpr*>(call); made && made->calledObject) chosen = made->calledObject;
  CpppTypeInfo* function = chosen && chosen->type ? chosen->type->stripRefAndQual() : nullptr;
  if (function && function->isPointer()) function = function->baseType->stripRefAndQual();
  CpppAst* parameters = function && function->isFunction() ? function->argumentTypes() : nullptr;
  CpppTypeInfo* first =
      parameters && parameters != EMPTY && parameters->sonCount() > 0 ? parameters->son(0)->asTypeInfo() : nullptr;
  if (!first || !first->stripRefAndQual()->isIntegral()) return CpppTypes::intType;
  return first->stripRefAndQual();
}

// The largest value of an integral type as C text that holds on every
// width: (U)~(U)0 for an unsigned type, (S)((U)~(U)0 >> 1) for a signed one.
CpppAst* largestValue(CpppTypeInfo* type, CpppAst* at) {
  CpppTypeInfo* unsignedTwin = type->typePrimQualify(false, true, false, false, nullptr);
  if (!unsignedTwin || CpppTypeInfo::isUndefined(unsignedTwin)) unsignedTwin = CpppTypes::unsignedIntType;
  CpppAst* ones = castTo(unsignedTwin, unary("~", castTo(unsignedTwin, integer(0, at), at), unsignedTwin, at), at);
  if (unsignedTwin == type) return ones;
  return castTo(type, binary(">>", ones, integer(1, at), unsignedTwin, at), at);
}

// A second reading of the count: a literal again, or the count temporary.
CpppAst* reread(CpppAst* count, CpppAst* at) {
  if (auto* literal = dynamic_cast<CpppAst_Integer*>(count)) return integer(literal->value, at);
  CpppObjectInfo* object = count->getRefObject() ? count->getRefObject()->asObjectInfo() : nullptr;
  return nameOf(object, count->semExprType(), at);
}

// p != 0 ? p->E(args) : 0, the constructor called through an array
// construction over `elements` objects when that is given; EMPTY when the
// call cannot be resolved.
CpppAst* constructionUnderTest(CpppSemContext& context, CpppResolveRequest& request, CpppTypeInfo* element,
                               CpppObjectInfo* object, CpppTypeInfo* pointer, CpppAst* arguments,
                               CpppAst* elements, CpppAst* at) {
  auto* constructor = new CpppAst_ConstructorName(element->associatedNode ? element->associatedNode : EMPTY);
  constructor->setPositionFrom(at);
  constructor->semPostAction(context);
  auto* member = new CpppAst_MemPtrExpr(operatorNode("->"), nameOf(object, pointer, at), constructor);
  member->setPositionFrom(at);
  auto* call = new CpppAst_CallExpr(operatorNode("()"), member, arguments);
  call->setPositionFrom(at);
  call->virtualDispatch = 1;
  call->marks().explicitAllowed = 1;  // new E(args) initialises directly
  if (elements != EMPTY) {
    call->arrayConstruct = 1;
    CpppAst::deleteNode(call->elementCount);
    call->elementCount = elements;
  }
  CpppAst* made = resolveDetached(call, request);
  if (made->semError || CpppTypeInfo::isUndefined(made->semExprType())) {
    orphan(made);
    return EMPTY;
  }
  if (elements != EMPTY)
    if (auto* resolved = dynamic_cast<CpppAst_CallExpr*>(made)) {
      CpppAst* function = resolved->son(0)->asObjectInfo() ? resolved->son(0) : resolved->son(0)->getRefObject();
      if (function && function != EMPTY) CpppConstruction::markSpecialUse(function->asObjectInfo(), 0);
    }
  CpppAst* test = binary("!=", nameOf(object, pointer, at), integer(0, at), CpppTypes::boolType, at);
  return choice(test, made, castTo(made->semExprType(), integer(0, at), at), made->semExprType(), at);
}

}  // namespace

CpppAst* CpppAst_New::semExprResolve(CpppResolveRequest& request) {
  if (typeHandle && !CpppTypeInfo::isUndefined(typeHandle)) return this;
  request.wantFunction = 0;
  CpppSemContext& context = *request.context;
  CpppScope* savedScope = request.scope;

  // The allocated type T and the count n of new T[n].
  CpppTypeInfo* allocated = CpppTypes::undefinedType;
  CpppAst* count = EMPTY;
  {
    CpppDeclInfo record(EMPTY, &context);
    record.declScope = record.contextScope = request.scope;
    allocated = son(1)->semNewType(record, count);
  }
  if (CpppTypeInfo::isUndefined(allocated)) {
    if (count != EMPTY) orphan(count);
    markSemError();
    return typedUndefined(this);
  }
  // An array type without brackets allocates as new E[bound] does.
  CpppTypeInfo* plain = allocated->stripRefAndQual();
  if (count == EMPTY && plain->isFixedArray() && plain->elementCount() >= 0) {
    count = integer(plain->elementCount(), this);
    allocated = plain->baseType;
  }

  // The element E: the innermost class of a fixed array of classes.
  CpppTypeInfo* element = allocated->stripRefAndQual();
  int32_t product = 1;
  bool classArray = false;
  bool elementArray = element->isFixedArray();
  if (elementArray) {
    CpppTypeInfo* inner = innermostElement(element, product);
    if (inner->isClassOrUnion()) {
      if (product < 0) {
        report(request, formatMessage(244), this);
        if (count != EMPTY) orphan(count);
        return typedUndefined(this);
      }
      element = inner;
      classArray = true;
    }
  }
  auto fail = [&]() {
    if (count != EMPTY) orphan(count);
    return typedUndefined(this);
  };
  if (element->isAbstract()) {
    report(request, formatMessage(203, CpppExpressions::abstractClassName(element)), this);
    CpppExpressions::listPureFunctions(&context, element);
    return fail();
  }
  bool isClass = element->isClassOrUnion();
  // A class only declared has no size to allocate and no constructor.
  if (isClass && (!element->isComplete() || !element->classScope())) {
    report(request, formatMessage(385), this);
    return fail();
  }
  CpppAst* initializer = son(3);
  // new of a const type without parentheses leaves the object without a
  // value, unless a constructor of the user's (or its members') gives one.
  CpppTypeInfo* qualified = allocated->isReference() ? allocated->removeReference() : allocated;
  while (qualified->isArray() && qualified->baseType) qualified = qualified->baseType;
  if (qualified->isConst() && !initializer->processedMark &&
      (!isClass || !static_cast<CpppAst_Type_Class*>(element)->constDefaultConstructible())) {
    report(request, formatMessage(246, qualified->typeText()), this);
    return fail();
  }
  if (!isClass && initializer->sonCount() > 1) {
    report(request, formatMessage(288), this);
    return fail();
  }
  CpppTypeInfo* elementPointer = element->removeQualifier()->pointerTo(&context, this);
  // The result points to the allocated type with its qualifiers: new const
  // int(1) gives a const int *. (removeReference would drop them.)
  CpppTypeInfo* resultPointer =
      (allocated->isReference() ? allocated->removeReference() : allocated)->pointerTo(&context, this);

  // Placement arguments, in order.
  CpppAst* placement = son(2);
  for (int32_t i = 0; i < placement->sonCount(); ++i)
    if (CpppTypeInfo::isUndefined(placement->resolveSon(i, request))) return fail();

  // The count, read once, and the byte count.
  CpppAst* countTemporary = EMPTY;
  CpppAst* size = sizeOf(element, this);
  if (count != EMPTY) {
    count = resolveDetached(count, request);
    CpppTypeInfo* countType = count->semExprType();
    if (CpppTypeInfo::isUndefined(countType)) return fail();
    CpppTypeInfo* countPlain = countType->stripRefAndQual();
    if (!countPlain->isIntegral()) {
      report(request, formatMessage(289), this);
      return fail();
    }
    if (!dynamic_cast<CpppAst_Integer*>(count)) {
      CpppAst* declaration = nullptr;
      CpppObjectInfo* temporary = makeTemporary(context, countPlain->removeQualifier(), declaration);
      context.temporaries.append(declaration);
      countTemporary = store(nameOf(temporary, countPlain, this), count, countPlain);
      count = nameOf(temporary, countPlain, this);
      orphan(count);  // a pattern for the readings below
    }
    size = binary("*", size, reread(count, this), CpppTypes::intType, this);
    if (classArray) size = binary("*", integer(product, this), size, CpppTypes::intType, this);
    size = binary("+", size, headerSize(element, this), CpppTypes::intType, this);
  }
  // The number of objects: what the header keeps and the array construction runs over.
  auto elements = [&]() {
    return elementArray ? binary("*", reread(count, this), integer(product, this), CpppTypes::intType, this)
                        : reread(count, this);
  };

  // The allocation call, a class's own operator found first.
  placement->prependSon(size);
  placement->sonArraySlotFix(0);
  setSon(2, new CpppAst_ExprList());
  if (isClass && element->classScope()) request.scope = element->classScope();
  if (std::string_view(son(0)->kindName) == "RootQualName") request.scope = request.scope->fileScope();
  CpppAst* call = count != EMPTY
                      ? memoryCall(operatorNode("new_array"), CpppBuiltins::newArrayOperator(), placement, request, this)
                      : memoryCall(son(0), CpppBuiltins::newOperator(), placement, request, this);
  request.scope = savedScope;
  CpppTypeInfo* callType = call->semExprType();
  if (call->semError || CpppTypeInfo::isUndefined(callType)) {
    orphan(call);
    if (countTemporary != EMPTY) orphan(countTemporary);
    markSemError();
    return fail();
  }

  CpppAst* result = call;
  if (count != EMPTY) {
    // (fits(n) && (t = (char *)call) != 0) ? (*(int *)t = count, t + sizeof(int)) : 0
    CpppTypeInfo* charPointer = CpppTypes::charType->pointerTo(&context, this);
    CpppTypeInfo* intPointer = CpppTypes::intType->pointerTo(&context, this);
    CpppAst* declaration = nullptr;
    CpppObjectInfo* header = makeTemporary(context, charPointer, declaration);
    context.temporaries.append(declaration);
    CpppAst* stored = store(nameOf(header, charPointer, this), castTo(charPointer, call, this), charPointer);
    CpppAst* test = binary("!=", stored, integer(0, this), CpppTypes::boolType, this);
    CpppAst* elementSize = classArray ? binary("*", integer(product, this), sizeOf(element, this), CpppTypes::intType,
                                               this)
                                      : sizeOf(element, this);
    CpppAst* room = binary("-", largestValue(sizeParameterType(call), this), headerSize(element, this),
                           CpppTypes::intType, this);
    CpppAst* limit = binary("/", room, elementSize, CpppTypes::intType, this);
    CpppAst* fits = binary("&&", binary(">=", reread(count, this), integer(0, this), CpppTypes::boolType, this),
                           binary("<=", reread(count, this), limit, CpppTypes::boolType, this), CpppTypes::boolType,
                           this);
    test = binary("&&", fits, test, CpppTypes::boolType, this);
    CpppAst* slot = unary("*", castTo(intPointer, nameOf(header, charPointer, this), this), CpppTypes::intType, this);
    CpppAst* write = store(slot, elements(), CpppTypes::intType);
    CpppAst* first = binary("+", nameOf(header, charPointer, this), headerSize(element, this), charPointer, this);
    result = castTo(callType, choice(test, comma(write, first), integer(0, this), charPointer, this), this);
  }
  if (countTemporary != EMPTY) result = comma(countTemporary, result);

  if (!isClass && initializer->sonCount() == 0) {
    orphan(this);
    return castTo(resultPointer, result, this);
  }
  if (isClass && initializer->sonCount() == 0 && !element->hasConstructor()) {
    orphan(this);
    return castTo(resultPointer, result, this);
  }

  // The object is kept in a temporary for its initialisation.
  CpppAst* declaration = nullptr;
  CpppObjectInfo* object = makeTemporary(context, elementPointer, declaration);
  context.temporaries.append(declaration);
  CpppAst* keep = store(nameOf(object, elementPointer, this), castTo(elementPointer, result, this), elementPointer);
  CpppAst* initialise = EMPTY;
  // new T without parentheses default-initialises, which a generated
  // default constructor that leaves a const member without a value cannot
  // do (new T() value-initialises, and is taken, unless the member is a
  // reference).
  auto* cls = isClass ? static_cast<CpppAst_Type_Class*>(element) : nullptr;
  if (cls && initializer->sonCount() == 0 && cls->generatedDefaultConstructorObject && cls->unsetConstMember &&
      (!initializer->processedMark || cls->unsetConstMember->type->isReference())) {
    report(request, formatMessage(352, cls->unsetConstMember->identifier.text()), this);
    orphan(keep);
    markSemError();
    return typedUndefined(this);
  }
  if (isClass) {
    initializer->setShared();
    setSon(3, new CpppAst_ExprList());
    initializer->clearShared();
    initialise = constructionUnderTest(context, request, element, object, elementPointer, initializer,
                                       count != EMPTY ? elements() : EMPTY, this);
    if (initialise == EMPTY) {
      orphan(keep);
      markSemError();
      return typedUndefined(this);
    }
  } else {
    CpppTypeInfo* valueType = initializer->resolveSon(0, request);
    if (CpppTypeInfo::isUndefined(valueType)) {
      orphan(keep);
      return typedUndefined(this);
    }
    CpppAst* value = initializer->son(0);
    initializer->clearSons();
    CpppAst* target = unary("*", nameOf(object, elementPointer, this), element, this);
    target->semClearType();
    auto* assignment = new CpppAst_BinaryExpr(operatorNode("="), target, value);
    assignment->operFlags[3] = 1;  // an initialisation, also of a const object
    assignment->setPositionFrom(this);
    initialise = resolveDetached(assignment, request);
    if (initialise->semError || CpppTypeInfo::isUndefined(initialise->semExprType())) {
      orphan(keep);
      orphan(initialise);
      return typedUndefined(this);
    }
  }
  orphan(this);
  CpppAst* chain = comma(comma(keep, initialise), nameOf(object, elementPointer, this));
  return castTo(resultPointer, chain, this);
}
