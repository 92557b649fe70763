// Delete-expressions ("Delete" and "DeleteArray"): the lowering into the
// release call, preceded for class objects with a destructor by the
// destructor call; the array form reads the element count that new T[n]
// stores in an int at the start of the count header in front of the first
// element and releases the start of the allocation. The operand is evaluated once, into a temporary, and
// tested first: a null pointer runs no destructor, reads no header and
// releases nothing.
//
//   delete p      (t = p, t != 0 ? (t->~Q(), delete(t)) : (void)0)
//   delete [] p   (t = p, t != 0 ? (array destruction over *(int *)((char *)t - H) objects,
//                                   delete_array((Q *)((char *)t - H))) : (void)0)
// where H is the header's size for Q (headerSize).
#include <string_view>

#include "Converter/frontend/Specifiers.h"
#include "Converter/semantics/Construction.h"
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

namespace {

// (char *)t - H: the start of an array allocation, where its count stands
// (H the count header's size for the pointee, as new E[n] made it).
CpppAst* allocationStart(CpppSemContext& context, CpppObjectInfo* pointer, CpppTypeInfo* type, CpppAst* at) {
  CpppTypeInfo* charPointer = CpppTypes::charType->pointerTo(&context, at);
  return binary("-", castTo(charPointer, nameOf(pointer, type, at), at), headerSize(type->baseType, at), charPointer,
                at);
}

// Whether a class's own operator delete (or delete[], by its internal name)
// is the two-parameter form that takes the size: declared with
// (void *, size_t) and not also with the pointer alone, which would be the
// one C++ calls.
bool releaseTakesSize(CpppScope* members, const char* name) {
  if (!members) return false;
  CpppObjectInfo* found = members->lookup(CpppIdent(name), true, false);
  // A file-scope (placement) operator delete is no class's own.
  if (!found || !CpppScope::isClassScope(found->scope)) return false;
  bool sized = false;
  for (CpppObjectInfo* entry = found; entry && entry->scope == found->scope; entry = entry->next) {
    CpppObjectInfo* object = entry->originalObject() ? entry->originalObject() : entry;
    if (!object || object->kind != kObjectFunction || !object->type || !object->type->isFunction()) continue;
    CpppAst* parameters = object->type->removeQualifier()->argumentTypes();
    int32_t count = parameters && parameters != EMPTY ? parameters->sonCount() : 0;
    if (count == 1) return false;
    if (count == 2) sized = true;
  }
  return sized;
}

// The class of an array's innermost element, or of the pointee itself;
// null when it is no class.
CpppTypeInfo* innermostClass(CpppTypeInfo* type) {
  while (type->isArray()) type = type->baseType->stripRefAndQual();
  return type->isClassOrUnion() ? type : nullptr;
}

// Whether the destructor may be called from the request's scope.
bool destructorAccessible(CpppObjectInfo* destructor, CpppResolveRequest& request) {
  CpppAst_SimpleName probe(destructor->identifier);
  probe.setRefObject(destructor);
  if (probe.accessFromNamingClass(destructor->scope, request.scope, nullptr) == 0) return true;
  return probe.accessibleThroughABaseClass(destructor->scope, request.scope, nullptr) == 0;
}

// The error exit: the message at the node, the empty expression in its place.
CpppAst* refuse(CpppResolveRequest& request, CpppAst* node, int32_t number) {
  report(request, formatMessage(number), node);
  return CpppSpec::emptyExpr;
}

}  // namespace

// The release routine the prologue declares takes a pointer into xdata:
// the built-in release call passes its pointer through an explicit cast to
// that type, since an 8051 compiler may refuse to convert a generic pointer
// to it implicitly. A class's own operator delete keeps its argument.
void CpppNewDelete::passToRelease(CpppSemContext& context, CpppAst* call, CpppAst* at) {
  auto* made = dynamic_cast<CpppAst_CallExpr*>(call);
  if (!made || made->sonCount() < 2) return;
  if (made->calledObject != CpppBuiltins::deleteOperator() && made->calledObject != CpppBuiltins::deleteArrayOperator())
    return;
  CpppTypeInfo* xdataVoid = CpppTypes::voidType->typeQualify(false, false, CpppSpec::memXdata, nullptr, at);
  CpppTypeInfo* parameter = xdataVoid->pointerTo(&context, at);
  CpppAst* argument = made->son(1);
  made->setSon(1, castTo(parameter, argument, at));
}

CpppAst* CpppAst_Delete::semExprResolve(CpppResolveRequest& request) {
  request.wantFunction = 0;
  CpppSemContext& context = *request.context;
  CpppTypeInfo* operandType = resolveSon(1, request);
  if (CpppTypeInfo::isUndefined(operandType)) {
    report(request, formatMessage(287), this);
    return typedUndefined(this);
  }
  CpppTypeInfo* plain = operandType->stripRefAndQual();
  if (plain->isArray()) plain = plain->baseType->pointerTo(&context, this);
  if (!plain->isPointer() || plain->isMemberPointer()) return refuse(request, this, 285);
  // Objects of a const type are released through the unqualified pointer.
  CpppTypeInfo* pointee = plain->baseType->stripRefAndQual();
  CpppTypeInfo* pointer = pointee->pointerTo(&context, this);
  if (pointee->isFunction()) return refuse(request, this, 285);

  // The operand, once, into its temporary.
  CpppAst* declaration = nullptr;
  CpppObjectInfo* operand = makeTemporary(context, pointer, declaration);
  context.temporaries.append(declaration);
  CpppAst* value = son(1);
  CpppAst* keep = store(nameOf(operand, pointer, this), pointer == operandType ? value : castTo(pointer, value, this),
                        pointer);

  // The release call, a class's own operator found first.
  CpppScope* savedScope = request.scope;
  if (pointee->isClassOrUnion() && pointee->classScope()) request.scope = pointee->classScope();
  bool global = std::string_view(son(0)->kindName) == "RootQualName";
  if (global) request.scope = request.scope->fileScope();
  CpppAst* argument = arrayFlag ? castTo(pointer, allocationStart(context, operand, pointer, this), this)
                                : nameOf(operand, pointer, this);
  auto* arguments = new CpppAst_ExprList(argument);
  // The size of the object, or of the whole allocation of an array: its
  // elements and the count header in front of them.
  if (!global && pointee->isClassOrUnion() && !arrayFlag && releaseTakesSize(pointee->classScope(), "operatordelete"))
    arguments->addSon(sizeOf(pointee, this));
  if (!global && arrayFlag && innermostClass(pointee) &&
      releaseTakesSize(innermostClass(pointee)->classScope(), "operatordelete_array")) {
    CpppTypeInfo* intPointer = CpppTypes::intType->pointerTo(&context, this);
    CpppAst* count = unary("*", castTo(intPointer, allocationStart(context, operand, pointer, this), this),
                           CpppTypes::intType, this);
    CpppAst* elements = binary("*", count, sizeOf(pointee, this), CpppTypes::intType, this);
    arguments->addSon(binary("+", elements, headerSize(pointee, this), CpppTypes::intType, this));
  }
  CpppAst* call = arrayFlag ? memoryCall(operatorNode("delete_array"), CpppBuiltins::deleteArrayOperator(), arguments,
                                         request, this)
                            : memoryCall(son(0), CpppBuiltins::deleteOperator(), arguments, request, this);
  request.scope = savedScope;
  // The operand moved into the store: the node lets it go.
  setSon(1, CpppSpec::emptyExpr);
  if (call->semError || CpppTypeInfo::isUndefined(call->semExprType())) {
    orphan(call);
    orphan(keep);
    return refuse(request, this, 286);
  }
  passToRelease(context, call, this);

  // The destructor, for a class (or an array of classes) that has one.
  CpppTypeInfo* destroyed = pointee;
  int32_t product = 1;
  CpppTypeInfo* classElement = nullptr;
  if (destroyed->isFixedArray() && destroyed->fixedArrayClassElement(product, classElement))
    destroyed = classElement->stripRefAndQual();
  CpppAst* body = call;
  if (destroyed->isClassOrUnion()) {
    CpppScope* members = destroyed->classScope();
    CpppObjectInfo* destructor = members ? members->destructor() : nullptr;
    if (destructor && destroyed->hasDestructor()) {
      if (!destructorAccessible(destructor, request))
        report(request, formatMessage(202, "member", CpppAst::memberSignatureText(destructor, false, false)), this);
      CpppTypeInfo* objectPointer = destroyed->pointerTo(&context, this);
      CpppAst* object = objectPointer == pointer ? nameOf(operand, pointer, this)
                                                 : castTo(objectPointer, nameOf(operand, pointer, this), this);
      auto* destruction =
          new CpppAst_CallExpr(operatorNode("()"), nameOf(destructor, destructor->type, this), new CpppAst_ExprList(object));
      destruction->virtualDispatch = 1;
      destruction->setPositionFrom(this);
      context.generatedUses.note(destructor);
      destruction->setType(CpppTypes::voidType);
      if (arrayFlag) {
        CpppTypeInfo* intPointer = CpppTypes::intType->pointerTo(&context, this);
        CpppAst::deleteNode(destruction->elementCount);
        destruction->elementCount = unary(
            "*", castTo(intPointer, allocationStart(context, operand, pointer, this), this), CpppTypes::intType, this);
        destruction->arrayDestruct = 1;
        CpppConstruction::markSpecialUse(destructor, 1);
      }
      body = comma(destruction, call);
    } else {
      context.report(this, formatMessage(103, destroyed->messageText()));
    }
  } else if (destroyed == CpppTypes::voidType) {
    context.report(this, formatMessage(104, operandType->messageText()));
  }
  CpppAst* test = binary("!=", nameOf(operand, pointer, this), integer(0, this), CpppTypes::boolType, this);
  CpppAst* nothing = castTo(CpppTypes::voidType, integer(0, this), this);
  CpppAst* result = comma(keep, choice(test, body, nothing, CpppTypes::voidType, this));
  orphan(this);
  return result;
}
